/*
 * Turns the peer's replies to account requests into the integer results and network-down flags
 * that the network manager returns, reading each reply through PeerReply and keeping no state
 * between calls. Most readers go through answerOf: a status of exactly "1" gives the caller's
 * accepted value, a read reply with a negative numeric status gives its refused value, and
 * anything else gives its no-answer value. Sign-in also checks that the reply names the user who
 * was sent. userFields then turns an accepted sign-in into a field map, replacing ids with names
 * through the lookup.
 */
#include "AccountReply.h"

#include "INetManager.h"
#include "MessageEnvelope.h"
#include "NetworkLog.h"
#include "PeerReply.h"
#include "ZoDbHelper.h"

namespace {

// What an operation returns when the peer accepts, refuses or does not answer.
struct Answers
{
    // The three values differ by operation. passwordReminder passes {1, -1, 0}, while
    // fluencyUpdate and feedback pass {1, 0, -1}, so 0 means no answer for the first and a refusal
    // for the others.
    int accepted;
    int refused;
    int noAnswer;
};

// A read reply with a negative status: the peer answered and refused the
// request (its content, its version, its rate), which says nothing against
// the network.
bool isRefusal(const PeerReply& reply)
{
    // A status that is not a number is never a refusal, and neither is any status of a reply that
    // was not read; callers count both as no answer.
    bool number = false;
    const int status = reply.status().toInt(&number);
    return reply.isRead() && number && status < 0;
}

// header.status 1 accepts, a negative status refuses (the reply's error
// description is logged); anything else means no answer came in time.
int answerOf(const PeerReply& reply, const QString& replyName, const char* awaited, const Answers& answers)
{
    const QString status = reply.status();
    // This is an exact text match, so "01" is not accepted; being neither "1" nor negative, it
    // ends as no answer.
    if (status == QLatin1String("1"))
        return answers.accepted;
    if (isRefusal(reply)) {
        qCDebug(lcNetwork).noquote() << "ERROR: " + reply.errorDescription(replyName);
        return answers.refused;
    }
    // Reached for 0, for positive statuses other than 1, for text that is not a number and for
    // unread replies; the log names a timeout in every case.
    qCDebug(lcNetwork).noquote()
        << QStringLiteral("ERROR: network timeout waiting for %1 confirmation").arg(QLatin1String(awaited));
    return answers.noAnswer;
}

} // namespace

AccountReply::Outcome AccountReply::registration(const PeerReply& reply)
{
    // The status is taken as a number from the path map, not as text through status().
    const int status = reply.paths().intValueOf(PeerReply::StatusPath);
    qCDebug(lcNetwork).noquote() << QStringLiteral("mReturnValue is %1\n\n").arg(status);
    if (status == 1)
        return {1, false};
    // -1 and TooManyRequests must be tested before isRefusal, because both are negative and would
    // otherwise come back as a generic refusal.
    if (status == -1) {
        qCDebug(lcNetwork).noquote() << "Username already taken.";
        return {-1, false};
    }
    if (status == INetManager::TooManyRequests) {
        qCDebug(lcNetwork).noquote() << "Too many registrations from this computer.";
        return {INetManager::TooManyRequests, false};
    }
    if (isRefusal(reply)) {
        qCDebug(lcNetwork).noquote() << "Registration refused: "
                                            + reply.errorDescription(QStringLiteral("registerReply"));
        // Any other negative status is returned unchanged with the network still up; for example,
        // -5 gives {-5, false}.
        return {status, false};
    }
    qCDebug(lcNetwork).noquote() << "Network is down.";
    qCDebug(lcNetwork).noquote() << "ERROR: " + reply.errorDescription(QStringLiteral("registerReply"));
    // 0, or a positive status other than 1, is returned with networkDown set.
    return {status, true};
}

AccountReply::Outcome AccountReply::passwordReminder(const PeerReply& reply)
{
    const QString replyName = QStringLiteral("passwordReminderReply");
    // The peer has no mail server to send reminders through.
    if (reply.status() == QLatin1String("-2")) {
        qCDebug(lcNetwork).noquote() << "ERROR: " + reply.errorDescription(replyName);
        return {ReminderNotAvailable, false};
    }
    // Both -2 and -4 are tested before answerOf, which would otherwise count them as an ordinary
    // refusal and return -1.
    if (reply.status() == QLatin1String("-4")) {
        qCDebug(lcNetwork).noquote() << "ERROR: " + reply.errorDescription(replyName);
        return {ReminderTooMany, false};
    }
    const int result = answerOf(reply, replyName, "password reminder", {1, -1, 0});
    // Only the no-answer value 0 marks the network down; for example, status -3 gives {-1, false}.
    return {result, result == 0};
}

AccountReply::Outcome AccountReply::fluencyUpdate(const PeerReply& reply)
{
    const int result = answerOf(reply, QStringLiteral("updatefluencyreply"), "fluency update", {1, 0, -1});
    // Here a refusal is 0 and no answer is -1, the reverse of the reminder, so the flag follows
    // result == -1.
    return {result, result == -1};
}

int AccountReply::feedback(const PeerReply& reply)
{
    // Only the result is returned; a feedback reply never marks the network down.
    return answerOf(reply, QStringLiteral("feedbackreply"), "feedback", {1, 0, -1});
}

AccountReply::Login AccountReply::login(const PeerReply& reply, const QString& username)
{
    Login login;
    const QString status = reply.status();
    // Status 0 signs in too, but both statuses still need the name check below.
    if (status == QLatin1String("1") || status == QLatin1String("0")) {
        // Only the user whose name was sent signs in, under the spelling it was registered with.
        const QString registered = reply.valueOf(QStringLiteral("body.loginreply.user.general.username"));
        // Sending "anna" and getting back "Anna" signs in as "Anna". A different name, or one that
        // fails isCredential, returns the default Login: result 3, not signed in, network not
        // down.
        if (registered.compare(username, Qt::CaseInsensitive) != 0 || !MessageEnvelope::isCredential(registered)) {
            qCDebug(lcNetwork).noquote() << "ERROR: the sign-in reply names another user: " + registered;
            return login;
        }
        login.result = status.toInt();
        login.signedIn = true;
        login.registeredName = registered;
        return login;
    }
    qCDebug(lcNetwork).noquote() << "\nheader.status is " + status;
    qCDebug(lcNetwork).noquote() << "message: " + reply.errorDescription(QStringLiteral("loginreply"));
    // -2 is compared as text, and TooManyRequests by its number.
    if (status == QLatin1String("-2"))
        login.result = -2;
    else if (status.toInt() == INetManager::TooManyRequests)
        login.result = INetManager::TooManyRequests;
    // -1, or a name or password the peer refuses to look at: no account matches.
    else if (isRefusal(reply))
        login.result = 2;
    else
        login.networkDown = true;
    // A status that is not a number is no refusal, so it leaves result at 3 with networkDown set.
    return login;
}

QHash<QString, QString> AccountReply::userFields(const PeerReply& reply, const ZoDbHelper& lookup)
{
    const QString user = QStringLiteral("body.loginreply.user.");
    auto general = [&](const char* path) {
        return reply.valueOf(user + QStringLiteral("general.") + QLatin1String(path));
    };
    QHash<QString, QString> fields{
        {QStringLiteral("Id"), general("userid")},
        {QStringLiteral("Username"), general("username")},
        {QStringLiteral("Password"), general("password")},
        {QStringLiteral("FirstName"), general("given")},
        {QStringLiteral("LastName"), general("family")},
        {QStringLiteral("Email"), general("email")},
        {QStringLiteral("Country"), lookup.countryName(general("countryid"))},
        {QStringLiteral("StateProv"), general("provstate")},
        {QStringLiteral("Locality"), general("locality")},
        {QStringLiteral("passwordQuestion"), general("passwordquestion")},
        {QStringLiteral("passwordAnswer"), general("passwordanswer")},
    };
    const QString fluency = user + QStringLiteral("fluency.");
    // count is how many languageID entries the map holds, and numberedPath picks the i-th of them,
    // so one fluency and several are read the same way.
    const int count = reply.paths().occurrences(fluency + QStringLiteral("languageID"));
    for (int i = 0; i < count; ++i) {
        // Keys are numbered from 1: the first fluency fills FLanguage1, FCountry1 and so on.
        const QString n = QString::number(i + 1);
        auto value = [&](const char* path) {
            return reply.valueOf(XmlPathMap::numberedPath(fluency + QLatin1String(path), i, count));
        };
        fields.insert(QStringLiteral("FLanguage") + n, lookup.languageNameOrCode(value("languageID")));
        fields.insert(QStringLiteral("FLocaleDesc") + n, value("localeDescriptor"));
        fields.insert(QStringLiteral("FFluencyLevel") + n, lookup.fluencyLevelName(value("fluencyID")));
        fields.insert(QStringLiteral("FCountry") + n, lookup.countryName(value("countryID")));
        fields.insert(QStringLiteral("FStateProv") + n, value("provState"));
        fields.insert(QStringLiteral("FLocality") + n, value("locality"));
        fields.insert(QStringLiteral("FNonSpeaking") + n, value("nonSpeaking"));
    }
    return fields;
}
