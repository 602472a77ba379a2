#pragma once

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process grows past a number of bytes: a
// write that would is cut short there and the next one fails, as writes do
// when the disk fills up. Pipes are not files and are not touched.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &mOld) != 0)
            return;
        rlimit limit = mOld;
        limit.rlim_cur = rlim_t(bytes);
        mValid = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

    ~FileSizeLimit()
    {
        if (mValid)
            setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isValid() const { return mValid; }

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = SIG_DFL;
    bool mValid = false;
};
