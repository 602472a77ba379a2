/*
 * Writes start-up timing lines while the probe variable is set. mark and report print through
 * Echo; markFirstPaint attaches a self-deleting filter object, a child of the widget, that marks
 * its first paint. The first paint named "signin" starts watchSilence, a 5 ms precise timer whose
 * beats report each new longest gap.
 */
#include "StartupProbe.h"

#include "Echo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>

bool StartupProbe::enabled()
{
    // Read on the first call only: setting the variable later in the run changes nothing.
    static const bool on = qEnvironmentVariableIsSet("VIREDA_STARTUP_PROBE");
    return on;
}

qint64 StartupProbe::now()
{
    // steady_clock is CLOCK_MONOTONIC here, the same for every process.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StartupProbe::mark(const char* name)
{
    report(name, now());
}

void StartupProbe::report(const char* name, qint64 microseconds)
{
    if (!enabled())
        return;
    Echo::line(QStringLiteral("startup-probe %1 %2").arg(QLatin1String(name)).arg(microseconds));
}

void StartupProbe::markFirstPaint(QWidget* widget, const char* name)
{
    if (enabled() && widget)
        new StartupProbe(widget, name);
}

void StartupProbe::watchSilence()
{
    static bool watching = false;
    if (!enabled() || watching || !qApp)
        return;
    watching = true;
    auto* timer = new QTimer(qApp);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(5);
    // Shared state the lambda keeps across beats. Example: gaps of 5100 and then 40200 µs are both
    // reported, and a following 6000 µs is not.
    auto since = std::make_shared<QElapsedTimer>();
    auto longest = std::make_shared<qint64>(0);
    since->start();
    QObject::connect(timer, &QTimer::timeout, timer, [since, longest] {
        const qint64 gap = since->nsecsElapsed() / 1000;
        since->restart();
        if (gap > *longest) {
            *longest = gap;
            report("silence", gap);
        }
    });
    timer->start();
}

StartupProbe::StartupProbe(QWidget* widget, const char* name)
    : QObject(widget)
    , mName(name)
{
    widget->installEventFilter(this);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        // Marked once the paint is done: the widget is on the screen then.
        watched->removeEventFilter(this);
        // Delivered here by hand so the mark falls after painting; returning true keeps Qt from
        // delivering the same paint a second time.
        watched->event(event);
        mark(mName);
        if (qstrcmp(mName, "signin") == 0)
            watchSilence();
        deleteLater();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
