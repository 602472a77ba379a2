/*
 * Drives the bridge library for the program: it starts the bridge and its four services on a
 * background thread at construction, then offers login, registration, feedback, searches,
 * downloads and uploads through that bridge. Most public methods first call awaitStart, which
 * joins the starter thread, so the service flags are read only after the start has settled.
 * Requests are built by RequestBuilder, sent with sendMessage or sendQuery, and their replies are
 * read by AccountReply, SearchReply and UploadReply. Users live in a plug-in store that is loaded
 * when first needed, and signing in hands the user to the user resource. Callbacks from
 * whenNetworkStarted and background translation readers report back on this object's thread.
 */
#include "Courier.h"

#include "AccountReply.h"
#include "BridgeLibrary.h"
#include "Echo.h"
#include "HostAddresses.h"
#include "IDbManager.h"
#include "IResource.h"
#include "IUserResource.h"
#include "ManifestReader.h"
#include "MessageEnvelope.h"
#include "NetworkLog.h"
#include "PeerReply.h"
#include "PluginFiles.h"
#include "PluginLocator.h"
#include "SearchReply.h"
#include "StartupProbe.h"
#include "UploadReply.h"
#include "ZoDbHelper.h"
#include "ZoUser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

namespace {

// The manager whose start may still run when the application object goes.
Courier* startingManager = nullptr;

const QString kUserType = QStringLiteral("User");
// Keys of the user field map.
const QString kUsername = QStringLiteral("Username");
const QString kPassword = QStringLiteral("Password");

} // namespace

Courier::Courier(QWidget* parent)
    : QWidget(parent)
{
    // Text from the bridge is decoded as UTF-8 explicitly; nothing process-wide to set.
    mUserResource = PluginLocator::load<IUserResource>(PluginFiles::ZoUserResource);
    // These resources feed the lookups in requests(); the user resource is checked for null before
    // each use.
    mLanguages = PluginLocator::load<IResource>(PluginFiles::ZoLanguageResource);
    mCountries = PluginLocator::load<IResource>(PluginFiles::ZoCountryResource);
    mFluencyLevels = PluginLocator::load<IResource>(PluginFiles::ZoFluencyLevelResource);
    mLearnerLevels = PluginLocator::load<IResource>(PluginFiles::ZoLearnerLevelResource);
    // The virtual machine and the services start while the program goes on;
    // whatever needs the network waits for them.
    mStarter = std::thread([this] {
        // Runs on the starter thread. mStarting is cleared only after the start and the detach are
        // done, and runOnStarted is then queued to this object's thread, where it joins this
        // thread before running callbacks.
        startNetworkNow();
        StartupProbe::mark("network");
        if (mBridge)
            mBridge->call("detachThread", 0);
        mStarting = false;
        QMetaObject::invokeMethod(this, &Courier::runOnStarted, Qt::QueuedConnection);
    });
    // A program ending before anything asked for the network (a start-up
    // given up) lets the start finish first.
    startingManager = this;
    // The post routine runs while the application object is being destroyed and joins the start if
    // this manager still exists.
    qAddPostRoutine(&Courier::finishStartAtShutdown);
}

void Courier::finishStartAtShutdown()
{
    // startingManager is null once the destructor has run, so a destroyed manager is never joined.
    if (startingManager)
        startingManager->awaitStart();
}

Courier::~Courier()
{
    // Readers are joined first because their thread bodies capture this and lock
    // mTranslationFetch.
    for (const std::unique_ptr<QThread>& reader : mReaders)
        reader->wait();
    qRemovePostRoutine(&Courier::finishStartAtShutdown);
    if (startingManager == this)
        startingManager = nullptr;
    awaitStart();
    // A negative mNetStarted, for example a failed start, skips stopNetwork.
    if (mNetStarted >= 0)
        stopNetwork();
}

IDbManager* Courier::store()
{
    // Loaded when first needed: the program may still be preparing the file
    // when the network manager is made.
    if (!mDbManager)
        mDbManager = PluginLocator::load<IDbManager>(PluginFiles::Storekeeper);
    return mDbManager;
}

void Courier::awaitStart()
{
    // Joining from the starter thread itself would deadlock, so that case returns. After the first
    // join the thread is no longer joinable, so later calls return at once.
    if (mStarter.joinable() && mStarter.get_id() != std::this_thread::get_id()) {
        const qint64 begin = StartupProbe::now();
        mStarter.join();
        StartupProbe::report("network-wait", StartupProbe::now() - begin);
    }
}

// ---------------------------------------------------------------- network start

bool Courier::isNetworkStarting()
{
    return mStarting;
}

void Courier::whenNetworkStarted(QObject* context, std::function<void()> done)
{
    // The context is kept as a QPointer, so a callback whose context has been destroyed is skipped
    // rather than run.
    mOnStarted.append({QPointer<QObject>(context), std::move(done)});
    // Ended already: its own call to runOnStarted may have run before.
    if (!mStarting)
        QMetaObject::invokeMethod(this, &Courier::runOnStarted, Qt::QueuedConnection);
}

void Courier::runOnStarted()
{
    awaitStart();
    // The list is emptied before the callbacks run, so a callback that registers again is kept for
    // the next run.
    const QList<QPair<QPointer<QObject>, std::function<void()>>> waiting = std::exchange(mOnStarted, {});
    for (const auto& [context, done] : waiting) {
        if (context)
            done();
    }
}

int Courier::startNetwork()
{
    awaitStart();
    // Waits for the background start and then runs the whole start again on the calling thread.
    return startNetworkNow();
}

int Courier::startNetworkNow()
{
    // The bridge is made once and reused by every later start.
    if (!mBridge)
        mBridge = std::make_unique<BridgeLibrary>();
    mFailure = 0;
    // mFailure is reset first so it only reflects this attempt. A failed or missing init (0)
    // leaves mNetStarted as it was.
    if (mBridge->call("init", 0) <= 0)
        return mNetStarted;
    mNetStarted = mBridge->call("startViredaNet", 0);
    // This refusal is the only result kept in mFailure, and networkFailure reports it.
    if (mNetStarted == PeerCertificateRefused) {
        mFailure = PeerCertificateRefused;
        Echo::line(QStringLiteral("ViredaNet not successful: the peer's certificate does not match the one named in "
                                  "vireda-peer.properties (peer.certificate)"));
        return mNetStarted;
    }
    if (mNetStarted <= 0) {
        Echo::line(QStringLiteral("ViredaNet not successful"));
        return mNetStarted;
    }
    Echo::line(QStringLiteral("ViredaNet successful"));
    // The services start only after a positive network start; each stores its own result in its
    // flag.
    startMessagingService();
    startQueryService();
    startDownloadService();
    startUploadService();
    return mNetStarted;
}

int Courier::networkFailure()
{
    awaitStart();
    return mFailure;
}

int Courier::stopNetwork()
{
    // The Java client and its virtual machine run until the process ends;
    // only the signed-in user's session with the peer ends here.
    if (mOnlineSession) {
        // The flag is cleared first, so a second stop sends nothing; the result is always 1.
        mOnlineSession = false;
        if (mBridge)
            mBridge->call("endSession", 0);
    }
    return 1;
}

int Courier::startService(const char* exportName, const char* label)
{
    qCDebug(lcNetwork).noquote() << QStringLiteral("Courier::%1()").arg(QLatin1String(exportName));
    // Without a bridge the result is 0, which is reported as not successful.
    const int result = mBridge ? mBridge->call(exportName, 0) : 0;
    Echo::line(QLatin1String(label)
               + (result >= 1 ? QStringLiteral(" successful") : QStringLiteral("  not successful")));
    return result;
}

void Courier::startMessagingService()
{
    mMessaging = startService("startMessagingService", "Messaging Service");
}

void Courier::startQueryService()
{
    mQuery = startService("startQueryService", "Query Service");
}

void Courier::startDownloadService()
{
    mDownload = startService("startDownloadService", "Download Service");
}

void Courier::startUploadService()
{
    mUpload = startService("startUploadService", "Upload Service");
}

// ---------------------------------------------------------------- flags

bool Courier::isNetworkReady()
{
    awaitStart();
    // A failed start (-999, -1) is not a running service.
    return mNetStarted > 0 && mMessaging > 0 && mQuery > 0 && mDownload > 0 && mUpload > 0;
}

bool Courier::isNetworkStarted()
{
    awaitStart();
    return mNetStarted > 0;
}
bool Courier::isMessagingServiceStarted()
{
    awaitStart();
    return mMessaging > 0;
}
bool Courier::isQueryServiceStarted()
{
    awaitStart();
    return mQuery > 0;
}
bool Courier::isDownloadServiceStarted()
{
    awaitStart();
    return mDownload > 0;
}
bool Courier::isUploadServiceStarted()
{
    awaitStart();
    return mUpload > 0;
}

int Courier::resetServiceFlags()
{
    awaitStart();
    // With every flag at 0, all is*Started checks are false and the exchanges that test the flags
    // refuse until a flag is set again.
    mNetStarted = mMessaging = mQuery = mDownload = mUpload = 0;
    return 0;
}

void Courier::setNetworkStarted(int value)
{
    awaitStart();
    mNetStarted = value;
}
void Courier::setMessagingServiceStarted(int value)
{
    awaitStart();
    mMessaging = value;
}
void Courier::setQueryServiceStarted(int value)
{
    awaitStart();
    mQuery = value;
}
void Courier::setDownloadServiceStarted(int value)
{
    awaitStart();
    mDownload = value;
}
void Courier::setUploadServiceStarted(int value)
{
    awaitStart();
    mUpload = value;
}
void Courier::setOfflineLogin(int value)
{
    // The offline flag is read and written without waiting for the start.
    mOfflineLogin = value;
}
int Courier::isOfflineLogin()
{
    return mOfflineLogin;
}

// ---------------------------------------------------------------- downloads

int Courier::downloadExercise(QString persistentId)
{
    awaitStart();
    // The result is -1 while the download service is not running; otherwise it is the bridge's
    // handle, or -1 when the export is missing.
    if (mDownload <= 0 || !mBridge)
        return -1;
    return mBridge->call("downloadExercise", persistentId, -1);
}

int Courier::cancelDownload(int handle)
{
    awaitStart();
    // Also after a move to offline mode: a transfer given up must stop and
    // remove its partial file.
    if (!mBridge)
        return -1;
    // Unlike downloadExercise, mDownload is not checked here.
    return mBridge->call("cancelDownload", handle, -1);
}

int Courier::downloadManifest(QString persistentId, QString kind)
{
    awaitStart();
    return mBridge ? mBridge->call("downloadManifest", persistentId, kind, -1) : -1;
}

int Courier::getDownloadStatus(int handle, QString kind)
{
    awaitStart();
    if (!mBridge)
        return -1;
    // Exercise downloads report a status. Other kinds ask whether their XML is done, and a missing
    // export counts as 0, not done.
    if (kind == QLatin1String("exercise"))
        return mBridge->call("getDownloadStatus", handle, -1);
    return mBridge->call("isDownloadXmlDone", handle, 0);
}

QString Courier::getDownloadXml(int handle)
{
    awaitStart();
    return mBridge ? mBridge->text("getDownloadXml", handle) : QString();
}

QString Courier::getDownloadRefusal(int handle)
{
    awaitStart();
    return mBridge ? mBridge->text("getDownloadRefusal", handle) : QString();
}

QString Courier::getTranslationXml(int handle)
{
    awaitStart();
    // The same mutex guards the fetch inside readTranslationsInBackground, so the two never fetch
    // at the same time.
    const std::lock_guard<std::mutex> lock(mTranslationFetch);
    return mBridge ? mBridge->text("getTranslationXml", handle) : QString();
}

QString Courier::getMyIps()
{
    return HostAddresses::summary(HostAddresses::hostName());
}

void Courier::delay(int ms)
{
    qCDebug(lcNetwork).noquote() << QStringLiteral("delaying %1 milliseconds...").arg(ms);
    // The window answers while the pause lasts: its events run meanwhile.
    QEventLoop pause;
    // The timer is tied to pause, so quit ends exec after ms. Queued calls such as runOnStarted
    // may run inside this pause.
    QTimer::singleShot(ms, Qt::PreciseTimer, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::AllEvents);
    qCDebug(lcNetwork).noquote() << "delay over";
}

// ---------------------------------------------------------------- exchanges

RequestBuilder Courier::requests() const
{
    return RequestBuilder(RequestBuilder::Lookups{mLanguages, mCountries, mFluencyLevels});
}

PeerReply Courier::sendMessage(const QString& text)
{
    awaitStart();
    if (!mBridge)
        return PeerReply();
    bool isNull = false;
    // A missing bridge export also sets isNull, so PeerReply sees it as a null answer.
    const QString answer = mBridge->text("sendMessage", text, &isNull);
    return PeerReply(answer, isNull);
}

PeerReply Courier::sendQuery(const QString& text)
{
    awaitStart();
    if (!mBridge)
        return PeerReply();
    bool isNull = true;
    const QString answer = mBridge->text("sendQuery", text, &isNull);
    return PeerReply(answer, isNull);
}

// ---------------------------------------------------------------- accounts

int Courier::registerAccount(QHash<QString, QString> fields)
{
    awaitStart();
    // Registration needs both the network and messaging. Names or passwords outside the accepted
    // characters are refused with 0 without sending anything.
    if (mNetStarted <= 0 || mMessaging <= 0)
        return 0;
    if (!MessageEnvelope::isCredential(fields.value(kUsername))
        || !MessageEnvelope::isCredential(fields.value(kPassword)))
        return 0;
    const AccountReply::Outcome outcome = AccountReply::registration(sendMessage(requests().registerMessage(fields)));
    // A reply that shows the network down clears mMessaging, so later logins, registrations and
    // reminders refuse early.
    if (outcome.networkDown)
        mMessaging = 0;
    return outcome.result;
}

int Courier::loginUser(QString username, QString password, int offline)
{
    // Results: 1 signed in, 2 bad or unknown credentials, 3 network unavailable. Invalid input
    // returns before the current user is cleared.
    if (username.isEmpty() || password.isEmpty())
        return 2;
    // Outside the registration characters no account can match.
    if (!MessageEnvelope::isCredential(username) || !MessageEnvelope::isCredential(password))
        return 2;
    // For valid input the current user is cleared before either path, so a failed login leaves no
    // one signed in.
    if (mUserResource)
        mUserResource->clearCurrentUser();
    return offline != 0 ? loginOffline(username, password, offline) : loginOnline(username, password);
}

int Courier::loginResult(int result)
{
    qCDebug(lcNetwork).noquote() << QStringLiteral("Courier::loginUser.mResult=%1").arg(result);
    return result;
}

int Courier::loginOffline(const QString& username, const QString& password, int offline)
{
    // The stored copy, found in any letter case, holds the registered spelling (see INetManager.h).
    std::unique_ptr<ZoUser> match = storedUser(username, password);
    if (!match)
        return loginResult(2);
    // Offline: the network's start, still running or not, is not waited for.
    stopNetwork();
    signIn(std::move(match));
    // mOfflineLogin takes the caller's own nonzero value.
    mOfflineLogin = offline;
    return loginResult(1);
}

int Courier::loginOnline(const QString& username, const QString& password)
{
    awaitStart();
    if (mNetStarted <= 0 || mMessaging <= 0) {
        mMessaging = 0;
        return loginResult(3);
    }
    const QString message = RequestBuilder::loginMessage(username, password);
    qCDebug(lcNetwork).noquote() << "Sending Message...";
    const PeerReply reply = sendMessage(message);
    // An empty reply returns 3 directly, not through loginResult.
    if (reply.isEmpty()) {
        qCDebug(lcNetwork).noquote() << "Login Reply is NULL";
        mMessaging = 0;
        return 3;
    }
    const AccountReply::Login login = AccountReply::login(reply, username);
    if (login.networkDown)
        mMessaging = 0;
    if (!login.signedIn)
        return loginResult(login.result);
    std::unique_ptr<ZoUser> user;
    // Without a store, user stays null and the login ends with LoginNotStored even though the peer
    // accepted it.
    if (store()) {
        const ZoDbHelper lookup;
        const QString uid = lookup.userIdOf(login.registeredName);
        qCDebug(lcNetwork).noquote() << "uid obtained";
        qCDebug(lcNetwork).noquote() << "uid is " + uid;
        user = replaceStoredUser(uid, login.registeredName, AccountReply::userFields(reply, lookup));
    }
    if (!user)
        return loginResult(LoginNotStored);
    signIn(std::move(user));
    mOfflineLogin = 0;
    // A set session flag makes stopNetwork send endSession later.
    mOnlineSession = true;
    qCDebug(lcNetwork).noquote() << QStringLiteral("login status is %1").arg(login.result);
    return loginResult(login.result);
}

void Courier::signIn(std::unique_ptr<ZoUser> user)
{
    // The user resource holds the current user from here on.
    if (mUserResource)
        mUserResource->setCurrentUser(user.release());
}

std::unique_ptr<ZoUser> Courier::storedUser(const QString& username, const QString& password)
{
    if (!store())
        return nullptr;
    QHash<QString, QString> criteria{{kUsername, username}};
    // A null password leaves the password out of both the store criteria and the match check;
    // replaceStoredUser relies on this to find a user by name alone.
    if (!password.isNull())
        criteria.insert(kPassword, password);
    std::unique_ptr<ZoUser> found;
    // Every user the store hands over is ours; all but the match go at the end of the loop.
    const QList<ZoUser*> users = store()->select(kUserType, criteria);
    for (ZoUser* handed : users) {
        std::unique_ptr<ZoUser> user(handed);
        // Only the first user whose name matches in any case, and whose password matches when one
        // is given, is kept. The rest are deleted as their unique_ptr leaves the loop body.
        if (!found && user->username().compare(username, Qt::CaseInsensitive) == 0
            && (password.isNull() || user->password() == password))
            found = std::move(user);
    }
    return found;
}

std::unique_ptr<ZoUser> Courier::replaceStoredUser(const QString& uid, const QString& username,
                                                   const QHash<QString, QString>& fields)
{
    // The store runs each write in a transaction of its own, so the earlier
    // copy is kept aside and written back when the new one cannot be stored.
    const std::unique_ptr<ZoUser> previous = storedUser(username);
    // A uid of "-1" means no stored row, so nothing is removed.
    if (uid != QLatin1String("-1"))
        store()->remove(kUserType, {uid});
    std::unique_ptr<QObject> inserted(store()->insert(kUserType, fields));
    // Only a ZoUser result is kept; any other object is deleted with inserted.
    if (auto* user = qobject_cast<ZoUser*>(inserted.get())) {
        inserted.release();
        return std::unique_ptr<ZoUser>(user);
    }
    if (previous) {
        qCDebug(lcNetwork).noquote() << "storing the signed-in user failed; restoring the earlier copy";
        QHash<QString, QString> earlier = previous->toHash();
        // The loop copies each FIsStudyingN value into FNonSpeakingN, counting N up from 1 and
        // stopping at the first missing key. With FIsStudying1 and FIsStudying2 present,
        // FNonSpeaking1 and FNonSpeaking2 are set and the loop stops at 3.
        for (int i = 1; earlier.contains(QStringLiteral("FIsStudying%1").arg(i)); ++i)
            earlier.insert(QStringLiteral("FNonSpeaking%1").arg(i),
                           earlier.value(QStringLiteral("FIsStudying%1").arg(i)));
        // Only the write matters here; the object that is returned is deleted at once.
        const std::unique_ptr<QObject> restored(store()->insert(kUserType, earlier));
    }
    // Reads back by name: the restored copy, or null when nothing was restored.
    return storedUser(username);
}

int Courier::passwordReminder(QString username)
{
    awaitStart();
    // Returns 0 for an empty or invalid name, or when the network or messaging is not running.
    if (username.isEmpty() || mNetStarted <= 0 || mMessaging <= 0 || !MessageEnvelope::isCredential(username))
        return 0;
    const AccountReply::Outcome outcome = AccountReply::passwordReminder(
        sendMessage(RequestBuilder::passwordReminderMessage(username)));
    if (outcome.networkDown)
        mMessaging = 0;
    return outcome.result;
}

int Courier::updateFluency(QString username, QString password, QHash<QString, QString> userProperties)
{
    awaitStart();
    Q_UNUSED(username)
    Q_UNUSED(password)
    // The network never gets a list the learner's own store does not hold.
    if (!store() || !store()->update(kUserType, userProperties.value(QStringLiteral("Id")), userProperties)) {
        qCDebug(lcNetwork).noquote() << "ERROR: the fluency change could not be stored locally.";
        return NotStoredLocally;
    }
    // This needs an online login and mMessaging exactly 1. The result is -1 here even though the
    // local change was kept.
    if (mOfflineLogin != 0 || mMessaging != 1) {
        qCDebug(lcNetwork).noquote() << "ERROR: network is down.";
        return -1;
    }
    if (!MessageEnvelope::isCredential(userProperties.value(kUsername))
        || !MessageEnvelope::isCredential(userProperties.value(kPassword))) {
        qCDebug(lcNetwork).noquote() << "ERROR: credentials outside the accepted characters";
        return 0;
    }
    const AccountReply::Outcome outcome = AccountReply::fluencyUpdate(
        sendMessage(requests().updateFluencyMessage(userProperties)));
    // Here a network down reply clears all service flags, not only messaging.
    if (outcome.networkDown)
        resetServiceFlags();
    return outcome.result;
}

int Courier::sendFeedback(QString comment, QString type)
{
    awaitStart();
    // A comment of FeedbackLimit characters or more is refused with 0.
    if (mMessaging <= 0 || comment.size() >= FeedbackLimit)
        return 0;
    const QString message = RequestBuilder::feedbackMessage(comment, type);
    qCDebug(lcNetwork).noquote() << "Passing suggestion/bug to JNI";
    const PeerReply reply = sendMessage(message);
    qCDebug(lcNetwork).noquote() << "Recieved suggestion/bug reply from server";
    return AccountReply::feedback(reply);
}

// ---------------------------------------------------------------- searches

QList<ZoExercise> Courier::queryExercises(QHash<QString, QString> criteria, int* status, int* totalResults)
{
    awaitStart();
    // One lookup object serves the whole parse of this reply.
    const ZoDbHelper lookup;
    const QString message = RequestBuilder::exerciseQueryMessage(criteria);
    qCDebug(lcNetwork).noquote() << "Sending Query";
    const PeerReply reply = sendQuery(message);
    qCDebug(lcNetwork).noquote() << "Result of query received.";
    return SearchReply::exercises(reply, lookup, status, totalResults);
}

QList<ZoLesson> Courier::queryLessons(QHash<QString, QString> criteria, int* status, int* totalResults)
{
    awaitStart();
    return SearchReply::lessons(sendQuery(RequestBuilder::lessonQueryMessage(criteria)), status, totalResults);
}

ZoExercise Courier::exerciseFromXml(XmlPathMap map, ZoDbHelper* lookup)
{
    const ZoDbHelper own;
    // own is used only when the caller passes no lookup.
    return ManifestReader::exerciseWithFields(map, lookup ? *lookup : own);
}

ZoLesson Courier::lessonFromXml(XmlPathMap map, ZoDbHelper* lookup)
{
    Q_UNUSED(lookup)
    return ManifestReader::lesson(map);
}

ZoTranslation Courier::translationFromXml(XmlPathMap map, ZoDbHelper* lookup)
{
    Q_UNUSED(lookup)
    return ManifestReader::translation(map);
}

QString Courier::parseTranslationXml(QString xml, ZoDbHelper* lookup, QList<ZoTranslation>* translations,
                                     QList<ZoExercise>* exercises)
{
    const ZoDbHelper own;
    return ManifestReader::translations(xml, lookup ? *lookup : own, translations, exercises);
}

void Courier::readTranslationsInBackground(int handle, QObject* context, TranslationsRead done)
{
    awaitStart();
    // Resolved here; the fetch and the reading are the thread's.
    std::function<QString()> fetch = mBridge ? mBridge->textCall("getTranslationXml", handle) : nullptr;
    std::function<int()> detach = mBridge ? mBridge->intCall("detachThread") : nullptr;
    // The shared result is written by the thread and read in the finished handler; the shared_ptr
    // keeps it alive for both.
    auto read = std::make_shared<ManifestReader::TranslationReply>();
    mReaders.push_back(std::unique_ptr<QThread>(QThread::create([this, read, fetch, detach] {
        QString xml;
        if (fetch) {
            const std::lock_guard<std::mutex> lock(mTranslationFetch);
            xml = fetch();
        }
        // The virtual machine forgets this thread again.
        if (detach)
            detach();
        // Empty XML leaves read at its default, and the handler then passes a null result.
        if (!xml.isEmpty())
            *read = ManifestReader::readTranslations(xml);
    })));
    QThread* reader = mReaders.back().get();
    // Names are looked up on this thread, as the store's connection is used.
    connect(reader, &QThread::finished, this,
            [this, reader, read, context = QPointer<QObject>(context), done = std::move(done)] {
                const auto at = std::find_if(mReaders.begin(), mReaders.end(),
                                             [reader](const std::unique_ptr<QThread>& t) { return t.get() == reader; });
                if (at != mReaders.end()) {
                    (*at)->wait();
                    mReaders.erase(at);
                }
                // If the context is gone, the thread is still cleaned up but done is not called.
                if (!context)
                    return;
                QList<ZoTranslation> translations;
                QList<ZoExercise> exercises;
                const ZoDbHelper lookup;
                // No document: an empty result.
                const QString result = read->result.isEmpty()
                                           ? QString()
                                           : ManifestReader::translations(*read, lookup, &translations, &exercises);
                done(result, translations, exercises);
            });
    // The thread starts only after the connection exists, so finished cannot be missed.
    reader->start();
}

// ---------------------------------------------------------------- uploads

int Courier::uploadFiles(const QString& xml, const QStringList& files)
{
    awaitStart();
    // Returns -1 unless the network and the upload service are both running.
    if (mNetStarted <= 0 || mUpload <= 0 || !mBridge)
        return -1;
    return mBridge->upload(xml, files, -1);
}

bool Courier::awaitUploadReply(int handle, int pollMs, int limitMs, qint64 startedAt, PeerReply* reply)
{
    awaitStart();
    // Without a handle nothing was started: no answer can come.
    if (handle < 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    // This polls until the XML is done. Without a bridge it keeps waiting until the limit.
    while (!mBridge || mBridge->call("isUploadXmlDone", handle, 0) == 0) {
        // A transfer the client reports failed (no answer came) gets none later.
        if (mBridge && mBridge->call("getUploadStatus", handle, 0) < 0)
            return false;
        delay(pollMs);
        // startedAt counts time already spent before polling. With startedAt 1500 and limitMs
        // 20000, polling gives up once it has run for more than 18500 ms.
        if (timer.elapsed() + startedAt > limitMs)
            return false;
    }
    *reply = PeerReply(mBridge->text("getUploadReply", handle));
    return true;
}

QHash<QString, QString> Courier::uploadManifest(QString localManifestId, QString kind)
{
    awaitStart();
    QString document;
    // Only lesson and translation manifests are sent; any other kind returns invalidKind without
    // contacting the bridge.
    if (kind == UploadReply::LessonKind)
        document = ZoLesson::manifestXml(localManifestId);
    else if (kind == UploadReply::TranslationKind)
        document = ZoTranslation::manifestXml(localManifestId);
    else
        return UploadReply::invalidKind(kind);
    const QString message = RequestBuilder::uploadMessage(document, kind);
    // A missing bridge gives handle -1, and awaitUploadReply then reports a timeout.
    const int handle = mBridge ? mBridge->call("uploadManifest", message, UploadReply::bridgeKind(kind), -1) : -1;
    PeerReply reply;
    // Polls every 100 ms, for at most 10 seconds.
    if (!awaitUploadReply(handle, 100, 10000, 0, &reply))
        return UploadReply::timedOut();
    return UploadReply::manifest(reply, kind);
}

QHash<QString, QString> Courier::uploadExercise(QString exerciseId, QString soundFile)
{
    awaitStart();
    // The stored exercise is owned here and deleted on return.
    const std::unique_ptr<ZoExercise> exercise(store() ? store()->getExercise(QStringLiteral("Exercise"), exerciseId)
                                                       : nullptr);
    if (!exercise)
        return UploadReply::error(QStringLiteral("No stored exercise with id ") + exerciseId);
    const QString message = RequestBuilder::uploadMessage(exercise->manifestXml(), UploadReply::ExerciseKind);
    QElapsedTimer timer;
    timer.start();
    int handle = -1;
    if (soundFile.isEmpty()) {
        // Without sound, only the manifest is sent, under the kind exerciseWithoutSound.
        handle = mBridge ? mBridge->call("uploadManifest", message, QStringLiteral("exerciseWithoutSound"), -1) : -1;
    } else {
        // With sound there are up to six attempts, each followed by a 200 ms delay, even after a
        // success. A first-try success still costs 200 ms, and six failures cost about 1200 ms.
        for (int attempt = 0; attempt < 6 && handle < 0; ++attempt) {
            handle = uploadFiles(message, {soundFile});
            delay(200);
        }
    }
    PeerReply reply;
    // Time spent on the attempts counts against the 20 second limit.
    if (!awaitUploadReply(handle, 200, 20000, timer.elapsed(), &reply))
        return UploadReply::timedOut();
    // The reply is read knowing whether a sound file was sent.
    return UploadReply::exercise(reply, !soundFile.isEmpty());
}
