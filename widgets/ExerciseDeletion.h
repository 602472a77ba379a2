#pragma once

#include "IDbBackground.h"

#include <QStringList>

#include <functional>

class IDbManager;

// Deletes stored exercises a slice at a time on a thread and a connection of
// the store's own while the window's events run; a lesson's exercise is kept,
// looked at in the deleting write itself, and what a slice deleted stays
// deleted. A store without background jobs deletes them one at a time on this
// thread, every exercise it keeps counted as failed.
class ExerciseDeletion
{
public:
    // Runs on this thread after each slice with what it did; the deletion
    // goes on while it returns true.
    using SliceDone = std::function<bool(const ExerciseRemoval&)>;

    // Returns once the deletion has ended, with every slice done together.
    // The caller's form may be gone by then: it checks before it goes on.
    static ExerciseRemoval run(IDbManager* store, const QStringList& ids, const SliceDone& sliceDone);
};
