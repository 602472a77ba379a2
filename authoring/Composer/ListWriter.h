#pragma once

#include <QDir>
#include <QString>

#include <functional>
#include <memory>

class QSemaphore;
class QWidget;
class ZoWordList;

// Writes and frees word lists off the window's thread. The caller waits for
// the outcome while the window answers (a progress dialog shows when the
// work takes long); nothing may change the list meanwhile.
class ListWriter
{
public:
    ListWriter() = default;
    // Waits for work still running: the list it reads lives until then.
    ~ListWriter();
    ListWriter(const ListWriter&) = delete;
    ListWriter& operator=(const ListWriter&) = delete;

    // Writes list to its file in listDir; false, and *problem says why, when
    // it could not be written.
    bool write(QWidget* parent, const QString& title, const QString& label, const QDir& listDir, ZoWordList* list,
               QString* problem);
    // Writes list and then frees it; when it could not be written, list
    // still holds it.
    bool writeAndFree(QWidget* parent, const QString& title, const QString& label, const QDir& listDir,
                      std::unique_ptr<ZoWordList>& list, QString* problem);
    // Frees list.
    void free(QWidget* parent, const QString& title, const QString& label, std::unique_ptr<ZoWordList> list);
    // Frees list without waiting, once the work still running has ended (a
    // page that goes lets go of its list so); the application waits for it
    // at its end.
    void freeLater(std::unique_ptr<ZoWordList> list);
    // Waits for the work handed to the pool without taking it over: a job
    // not started yet would otherwise run on this thread, the window's.
    void waitForWork();

    struct Outcome
    {
        bool written = false;
        QString problem;
    };

private:
    Outcome run(QWidget* parent, const QString& title, const QString& label,
                const std::function<Outcome(const std::function<void(int)>& step)>& work);

    // Released once the work has ended.
    std::shared_ptr<QSemaphore> mEnded;
};
