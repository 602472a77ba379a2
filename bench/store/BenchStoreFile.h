#pragma once

#include <QString>

// A local database of many exercises for the benchmarks: made-up words with
// recordings (BenchExercises.h), up to StoredAtMost stored through the store,
// the rest copies of those made in SQL, each with ids of its own. Filled
// without waiting for the disk.
class BenchStoreFile
{
public:
    static constexpr int StoredAtMost = 20000;

    // Creates "vireda.db" in the working directory (a tree whose store
    // plug-in is in place) and fills it with size exercises through the
    // store, whose instance is deleted at the end. sample: the term of the
    // middle one stored; error says what failed.
    static bool fill(int size, QString* sample, QString* error);

private:
    static bool copyUpTo(int stored, int size);
};
