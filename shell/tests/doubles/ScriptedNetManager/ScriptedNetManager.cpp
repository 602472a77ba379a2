/*
 * Stands in for the network manager in tests: each operation appends a JSON line with its name and
 * arguments to a call log, then answers from a plain-text script of per-operation value sequences.
 * Every answer passes through next(), which rereads the script, counts the call under its
 * operation key and picks the value for that count. So a sequence advances one step per call and
 * its last value repeats. Typed helpers turn that text into ints, bools, key=value hashes, file
 * contents or JSON rows. Setter calls and resetServiceFlags store overrides that beat the script
 * until its content changes.
 */
#include "ScriptedNetManager.h"

#include "../CallLog.h"
#include "IDbManager.h"
#include "PluginLocator.h"
#include "XmlPathMap.h"
#include "ZoExercise.h"
#include "ZoLesson.h"
#include "ZoTranslation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>

namespace {

// The current directory is read on every call, so a test that changes directory also changes which
// default script is read.
QString scriptPath()
{
    const QString env = qEnvironmentVariable("VIREDA_NET_SCRIPT");
    return env.isEmpty() ? QDir::current().absoluteFilePath(QStringLiteral("netscript.ini")) : env;
}

QString logPath()
{
    const QString env = qEnvironmentVariable("VIREDA_NET_LOG");
    return env.isEmpty() ? QDir::current().absoluteFilePath(QStringLiteral("netcalls.log")) : env;
}

QJsonObject hashToJson(const QHash<QString, QString>& hash)
{
    QJsonObject object;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// The objects of a JSON array file, each as a hash of texts.
QList<QHash<QString, QString>> readRows(const QString& path)
{
    QList<QHash<QString, QString>> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue& value : array) {
        QHash<QString, QString> row;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            row.insert(it.key(), it.value().toVariant().toString());
        rows.append(row);
    }
    return rows;
}

} // namespace

// A missing or unreadable script reads as empty text. That is content like any other, so deleting
// the file also resets the sequences.
void ScriptedNetManager::reloadScript()
{
    QByteArray text;
    QFile file(scriptPath());
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    // Unchanged content keeps the call counts and overrides. Any change drops both, so the
    // setters' overrides last only until the script is rewritten.
    if (mLoaded && text == mScriptText)
        return;
    mLoaded = true;
    mScriptText = text;
    mScript.clear();
    mCounts.clear();
    mOverrides.clear();
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        // Everything after the first '#' is dropped, so no value can contain '#'.
        const QString line = raw.section(QLatin1Char('#'), 0, 0).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines with no '=' are skipped, and so are lines whose '=' comes first, since they have
        // no key.
        if (eq <= 0)
            continue;
        QStringList values;
        // Only the first '=' splits key from values. For example, "uploadManifest = PId=7;Status=1
        // | timedOut=yes" gives the key "uploadManifest" and the values ["PId=7;Status=1",
        // "timedOut=yes"]. "op =" gives one empty value, not the fallback.
        for (const QString& v : line.mid(eq + 1).split(QLatin1Char('|')))
            values.append(v.trimmed());
        // A key that appears again later replaces the earlier line.
        mScript.insert(line.left(eq).trimmed(), values);
    }
}

QString ScriptedNetManager::next(const QString& op, const QString& fallback)
{
    reloadScript();
    const int n = mCounts.value(op);
    // The count grows even when an override or the fallback answers, so the sequence position
    // stays tied to the number of calls.
    mCounts.insert(op, n + 1);
    if (mOverrides.contains(op))
        return mOverrides.value(op);
    const QStringList values = mScript.value(op);
    if (values.isEmpty())
        return fallback;
    // Values ["-1", "1"] answer -1 on the first call and 1 on the second and every later call.
    return values.at(qMin(n, values.size() - 1));
}

QString ScriptedNetManager::nextText(const QString& op, const QString& fallback)
{
    const QString value = next(op, fallback);
    if (!value.startsWith(QLatin1Char('@')))
        return value;
    // The name after '@' is resolved against the script's directory, not the working directory. A
    // file that cannot be opened gives an empty text rather than the fallback.
    QFile file(QFileInfo(scriptPath()).absoluteDir().absoluteFilePath(value.mid(1)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<QHash<QString, QString>> ScriptedNetManager::nextRows(const QString& op)
{
    const QString value = next(op, QString());
    // Unscripted or plain values give no rows, but they still use up one step of the sequence.
    if (!value.startsWith(QLatin1Char('@')))
        return {};
    return readRows(QFileInfo(scriptPath()).absoluteDir().absoluteFilePath(value.mid(1)));
}

QString ScriptedNetManager::perHandle(const QString& op, int handle)
{
    reloadScript();
    const QString specific = op + QLatin1Char('.') + QString::number(handle);
    // The handle key counts separately from the general one. "getDownloadStatus.3" advances only
    // on calls for handle 3.
    return mScript.contains(specific) ? specific : op;
}

int ScriptedNetManager::nextInt(const QString& op, int fallback)
{
    bool ok = false;
    const int value = next(op, QString::number(fallback)).toInt(&ok);
    // Text that is not a number, such as an empty value, gives the fallback.
    return ok ? value : fallback;
}

bool ScriptedNetManager::nextBool(const QString& op, bool fallback)
{
    const QString value = next(op, fallback ? QStringLiteral("1") : QStringLiteral("0")).toLower();
    // The check ignores case, and any other text is false, including "2", "on" and an empty value.
    return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("yes");
}

QHash<QString, QString> ScriptedNetManager::nextHash(const QString& op)
{
    QHash<QString, QString> result;
    // "PId=7;Status=1" gives {PId: "7", Status: "1"}. Pairs with no '=' or with an empty key are
    // dropped, and an unscripted operation gives an empty hash.
    for (const QString& pair : next(op, QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            result.insert(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
    }
    return result;
}

void ScriptedNetManager::log(const QString& op, const QJsonArray& args)
{
    QJsonObject entry;
    entry.insert(QStringLiteral("op"), op);
    entry.insert(QStringLiteral("args"), args);
    QFile file(logPath());
    // The file is opened for each entry, so lines from several instances or processes interleave.
    // A failed open drops the entry without any sign.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        // Compact JSON has no line end of its own, and the reader expects one object per line.
        file.write("\n");
    }
}

ScriptedNetManager::~ScriptedNetManager()
{
    // Logged before the application check, so "destroyed" is recorded even at process exit.
    log(QStringLiteral("destroyed"), {});
    // Instances left to the end of the process go after the application object.
    if (!QCoreApplication::instance())
        return;
    // Whether the host had stored its window geometry before deleting this.
    const bool stored = QSettings().contains(QStringLiteral("software/size"));
    // This line goes to the shared call list, not to the JSON call log.
    CallLog::append(QStringLiteral("net:deleted, geometry stored: ") + (stored ? "yes" : "no"));
}

int ScriptedNetManager::registerAccount(QHash<QString, QString> fields)
{
    log(QStringLiteral("registerAccount"), {hashToJson(fields)});
    return nextInt(QStringLiteral("registerAccount"), 1);
}

int ScriptedNetManager::loginUser(QString username, QString password, int offline)
{
    // Arguments are logged as given, password included, so tests can check what the host sent.
    log(QStringLiteral("loginUser"), {username, password, offline});
    return nextInt(QStringLiteral("loginUser"), 1);
}

int ScriptedNetManager::passwordReminder(QString username)
{
    log(QStringLiteral("passwordReminder"), {username});
    return nextInt(QStringLiteral("passwordReminder"), 1);
}

int ScriptedNetManager::updateFluency(QString username, QString password, QHash<QString, QString> userProperties)
{
    log(QStringLiteral("updateFluency"), {username, password, hashToJson(userProperties)});
    // As the real manager: the local copy of the user first, whatever the network answers.
    // A scripted NotStoredLocally stands for a store that refused the change.
    const int answer = nextInt(QStringLiteral("updateFluency"), 1);
    // NotStoredLocally skips the store entirely.
    if (answer == NotStoredLocally)
        return answer;
    // Trees without a database have a store that refuses; the answer stays the scripted one.
    if (auto* store = PluginLocator::load<IDbManager>(QStringLiteral("plugins_dll/Managers/Storekeeper.dll")))
        store->update(QStringLiteral("User"), userProperties.value(QStringLiteral("Id")), userProperties);
    return answer;
}

QList<ZoExercise> ScriptedNetManager::queryExercises(QHash<QString, QString> criteria, int* status, int* totalResults)
{
    log(QStringLiteral("queryExercises"), {hashToJson(criteria)});
    // Both counters advance on every call, whatever is found, so "queryExercises" and
    // "queryExercises.total" keep step with each other.
    const int found = nextInt(QStringLiteral("queryExercises"), 1);
    const int total = nextInt(QStringLiteral("queryExercises.total"), 0);
    if (status)
        *status = found;
    // As the real manager: a total only with results.
    if (totalResults && found == 1)
        *totalResults = total;
    QList<ZoExercise> results;
    // Each call uses one step of the results sequence, so @page1.json answers the first query and
    // @page2.json every later one.
    for (const QHash<QString, QString>& row : nextRows(QStringLiteral("queryExercises.results")))
        results.append(ZoExercise(row));
    return results;
}

QList<ZoLesson> ScriptedNetManager::queryLessons(QHash<QString, QString> criteria, int* status, int* totalResults)
{
    log(QStringLiteral("queryLessons"), {hashToJson(criteria)});
    // The same scheme as queryExercises, with its own keys.
    const int found = nextInt(QStringLiteral("queryLessons"), 1);
    const int total = nextInt(QStringLiteral("queryLessons.total"), 0);
    if (status)
        *status = found;
    // As the real manager: a total only with results.
    if (totalResults && found == 1)
        *totalResults = total;
    QList<ZoLesson> results;
    for (const QHash<QString, QString>& row : nextRows(QStringLiteral("queryLessons.results"))) {
        ZoLesson lesson;
        lesson.setPId(row.value(QStringLiteral("PId")));
        lesson.setTitle(row.value(QStringLiteral("Title")));
        lesson.setDescription(row.value(QStringLiteral("Description")));
        lesson.setUsername(row.value(QStringLiteral("Username")));
        lesson.setUserId(row.value(QStringLiteral("UserId")));
        lesson.setLanguage(row.value(QStringLiteral("Language")));
        lesson.setLearnerLevel(row.value(QStringLiteral("LearnerLevel")));
        // Members as the network gives them: persistent ids, no local ones.
        for (int n = 1; row.contains(QStringLiteral("EId%1").arg(n)); ++n)
            lesson.addExercise(QString(), row.value(QStringLiteral("EId%1").arg(n)));
        results.append(lesson);
    }
    return results;
}

int ScriptedNetManager::downloadManifest(QString persistentId, QString kind)
{
    log(QStringLiteral("downloadManifest"), {persistentId, kind});
    return nextInt(QStringLiteral("downloadManifest"), 1);
}

int ScriptedNetManager::getDownloadStatus(int handle, QString kind)
{
    log(QStringLiteral("getDownloadStatus"), {handle, kind});
    // Unscripted statuses answer 100 at once, so a download finishes on its first poll.
    return nextInt(perHandle(QStringLiteral("getDownloadStatus"), handle), 100);
}

QString ScriptedNetManager::getDownloadXml(int handle)
{
    log(QStringLiteral("getDownloadXml"), {handle});
    // Without "getDownloadXml.<handle>" every handle shares the general sequence and its count.
    return nextText(perHandle(QStringLiteral("getDownloadXml"), handle), QString());
}

QString ScriptedNetManager::getDownloadRefusal(int handle)
{
    log(QStringLiteral("getDownloadRefusal"), {handle});
    return nextText(perHandle(QStringLiteral("getDownloadRefusal"), handle), QString());
}

QString ScriptedNetManager::getTranslationXml(int handle)
{
    log(QStringLiteral("getTranslationXml"), {handle});
    return nextText(perHandle(QStringLiteral("getTranslationXml"), handle), QString());
}

ZoExercise ScriptedNetManager::exerciseFromXml(XmlPathMap map, ZoDbHelper*)
{
    log(QStringLiteral("exerciseFromXml"), {hashToJson(map.entries())});
    // The map is only logged. A default object comes back, whatever the script holds.
    return ZoExercise();
}

ZoLesson ScriptedNetManager::lessonFromXml(XmlPathMap map, ZoDbHelper*)
{
    log(QStringLiteral("lessonFromXml"), {hashToJson(map.entries())});
    return ZoLesson();
}

ZoTranslation ScriptedNetManager::translationFromXml(XmlPathMap map, ZoDbHelper*)
{
    log(QStringLiteral("translationFromXml"), {hashToJson(map.entries())});
    return ZoTranslation();
}

QHash<QString, QString> ScriptedNetManager::uploadManifest(QString localManifestId, QString kind)
{
    log(QStringLiteral("uploadManifest"), {localManifestId, kind});
    // A value is parsed as ';'-separated pairs. An unscripted operation answers an empty hash.
    return nextHash(QStringLiteral("uploadManifest"));
}

QHash<QString, QString> ScriptedNetManager::uploadExercise(QString exerciseId, QString soundFile)
{
    log(QStringLiteral("uploadExercise"), {exerciseId, soundFile});
    return nextHash(QStringLiteral("uploadExercise"));
}

QString ScriptedNetManager::getMyIps()
{
    log(QStringLiteral("getMyIps"), {});
    return next(QStringLiteral("getMyIps"), QStringLiteral("127.0.0.1"));
}

QString ScriptedNetManager::parseTranslationXml(QString xml, ZoDbHelper*, QList<ZoTranslation>*, QList<ZoExercise>*)
{
    log(QStringLiteral("parseTranslationXml"), {xml});
    // The output lists are never filled. Only the scripted text comes back, empty when unscripted.
    return next(QStringLiteral("parseTranslationXml"), QString());
}

void ScriptedNetManager::readTranslationsInBackground(int handle, QObject* context, TranslationsRead done)
{
    // Both steps run at once, in the calling thread, so their log entries and counts appear before
    // done runs.
    const QString xml = getTranslationXml(handle);
    // An empty document skips the parse step, which is then neither logged nor counted.
    const QString result = xml.isEmpty() ? QString() : parseTranslationXml(xml, nullptr, nullptr, nullptr);
    QMetaObject::invokeMethod(
        this,
        [context = QPointer<QObject>(context), done = std::move(done), result] {
            // If context has been destroyed before the event loop gets to this, done is skipped.
            if (context)
                done(result, {}, {});
        },
        Qt::QueuedConnection);
}

int ScriptedNetManager::downloadExercise(QString persistentId)
{
    log(QStringLiteral("downloadExercise"), {persistentId});
    return nextInt(QStringLiteral("downloadExercise"), 1);
}

int ScriptedNetManager::cancelDownload(int handle)
{
    log(QStringLiteral("cancelDownload"), {handle});
    return nextInt(QStringLiteral("cancelDownload"), 1);
}

bool ScriptedNetManager::isNetworkReady()
{
    log(QStringLiteral("isNetworkReady"), {});
    return nextBool(QStringLiteral("isNetworkReady"), true);
}

bool ScriptedNetManager::isNetworkStarted()
{
    log(QStringLiteral("isNetworkStarted"), {});
    return nextBool(QStringLiteral("isNetworkStarted"), true);
}

bool ScriptedNetManager::isMessagingServiceStarted()
{
    log(QStringLiteral("isMessagingServiceStarted"), {});
    return nextBool(QStringLiteral("isMessagingServiceStarted"), true);
}

bool ScriptedNetManager::isQueryServiceStarted()
{
    log(QStringLiteral("isQueryServiceStarted"), {});
    return nextBool(QStringLiteral("isQueryServiceStarted"), true);
}

bool ScriptedNetManager::isDownloadServiceStarted()
{
    log(QStringLiteral("isDownloadServiceStarted"), {});
    return nextBool(QStringLiteral("isDownloadServiceStarted"), true);
}

bool ScriptedNetManager::isUploadServiceStarted()
{
    log(QStringLiteral("isUploadServiceStarted"), {});
    return nextBool(QStringLiteral("isUploadServiceStarted"), true);
}

int ScriptedNetManager::resetServiceFlags()
{
    log(QStringLiteral("resetServiceFlags"), {});
    // Reloading first matters: a script change noticed later, inside nextInt, would otherwise
    // clear the overrides just inserted.
    reloadScript();
    for (const char* op : {"isNetworkReady", "isNetworkStarted", "isMessagingServiceStarted", "isQueryServiceStarted",
                           "isDownloadServiceStarted", "isUploadServiceStarted"})
        mOverrides.insert(QLatin1String(op), QStringLiteral("0"));
    return nextInt(QStringLiteral("resetServiceFlags"), 1);
}

void ScriptedNetManager::setNetworkStarted(int value)
{
    log(QStringLiteral("setNetworkStarted"), {value});
    // Reloading first ties the override to the current script, so only a later change of content
    // removes it.
    reloadScript();
    // Any value above zero counts as started, so 0 and negative values both answer false.
    mOverrides.insert(QStringLiteral("isNetworkStarted"), QString::number(value > 0 ? 1 : 0));
}

void ScriptedNetManager::setMessagingServiceStarted(int value)
{
    log(QStringLiteral("setMessagingServiceStarted"), {value});
    reloadScript();
    mOverrides.insert(QStringLiteral("isMessagingServiceStarted"), QString::number(value > 0 ? 1 : 0));
}

void ScriptedNetManager::setQueryServiceStarted(int value)
{
    log(QStringLiteral("setQueryServiceStarted"), {value});
    reloadScript();
    mOverrides.insert(QStringLiteral("isQueryServiceStarted"), QString::number(value > 0 ? 1 : 0));
}

void ScriptedNetManager::setDownloadServiceStarted(int value)
{
    log(QStringLiteral("setDownloadServiceStarted"), {value});
    reloadScript();
    mOverrides.insert(QStringLiteral("isDownloadServiceStarted"), QString::number(value > 0 ? 1 : 0));
}

void ScriptedNetManager::setUploadServiceStarted(int value)
{
    log(QStringLiteral("setUploadServiceStarted"), {value});
    reloadScript();
    mOverrides.insert(QStringLiteral("isUploadServiceStarted"), QString::number(value > 0 ? 1 : 0));
}

void ScriptedNetManager::setOfflineLogin(int value)
{
    log(QStringLiteral("setOfflineLogin"), {value});
    reloadScript();
    // The value is kept as given, and isOfflineLogin returns it through nextInt.
    mOverrides.insert(QStringLiteral("isOfflineLogin"), QString::number(value));
}

int ScriptedNetManager::isOfflineLogin()
{
    log(QStringLiteral("isOfflineLogin"), {});
    return nextInt(QStringLiteral("isOfflineLogin"), 0);
}

int ScriptedNetManager::sendFeedback(QString comment, QString type)
{
    log(QStringLiteral("sendFeedback"), {comment, type});
    return nextInt(QStringLiteral("sendFeedback"), 1);
}

int ScriptedNetManager::startNetwork()
{
    log(QStringLiteral("startNetwork"), {});
    reloadScript();
    // A result of 0 or below keeps every override in place.
    const int result = nextInt(QStringLiteral("startNetwork"), 1);
    // A successful start brings the services back after resetServiceFlags.
    if (result > 0) {
        // This also lifts overrides from the individual setters, but not the one from
        // setOfflineLogin.
        for (const char* op : {"isNetworkReady", "isNetworkStarted", "isMessagingServiceStarted",
                               "isQueryServiceStarted", "isDownloadServiceStarted", "isUploadServiceStarted"})
            mOverrides.remove(QLatin1String(op));
    }
    return result;
}

int ScriptedNetManager::networkFailure()
{
    reloadScript();
    // The call is still counted, so a scripted sequence advances on each poll even though nothing
    // is logged.
    return nextInt(QStringLiteral("networkFailure"), 0);
}

int ScriptedNetManager::stopNetwork()
{
    log(QStringLiteral("stopNetwork"), {});
    return nextInt(QStringLiteral("stopNetwork"), 1);
}

bool ScriptedNetManager::isNetworkStarting()
{
    // Asked often and waits for nothing: not logged.
    return nextBool(QStringLiteral("isNetworkStarting"), false);
}

void ScriptedNetManager::whenNetworkStarted(QObject* context, std::function<void()> done)
{
    log(QStringLiteral("whenNetworkStarted"), {});
    // The callback is always queued, whatever isNetworkStarting or the script says.
    QMetaObject::invokeMethod(
        this,
        [context = QPointer<QObject>(context), done = std::move(done)] {
            if (context)
                done();
        },
        Qt::QueuedConnection);
}
