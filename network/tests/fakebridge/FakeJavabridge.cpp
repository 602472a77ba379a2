// A stand-in for the Java bridge: the same exports, replies scripted by the
// test through the control exports, and a log of every call.

#include "FakeBridgeControl.h"
#include "Javabridge.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using Reply = std::optional<std::string>;

// One logged export call. Null text arguments are logged as "(null)" by text(), and numbers as
// their decimal text.
struct Call
{
    std::string name;
    std::vector<std::string> args;
};

// Everything the test scripts and reads back, shared by all exports through state().
struct State
{
    // Per export, replies handed out first in, first out, before any default. An empty optional is
    // a null reply: 0 for number exports, a null pointer for text exports.
    std::map<std::string, std::deque<Reply>> queued;
    // Per-test defaults from fakeBridgeSetDefault. They are consulted before baseDefaults and
    // cleared by fakeBridgeReset.
    std::map<std::string, Reply> defaults;
    // Keeps the last text reply per export, so the pointer textReply returns stays valid after the
    // call ends, until that same export returns text again.
    std::map<std::string, std::string> returned;
    // Entries stay where they are while calls are added.
    std::deque<Call> calls;
    // Exports are called from more than one thread (the network's start,
    // the reading of translations): the state is touched under this lock.
    std::mutex mutex;
    // Exports that wait, once called, until the test lets them go: the
    // network manager starts on a thread of its own.
    std::string held;
    // Guards only held. It is kept apart from mutex so a held export can wait without blocking the
    // control exports.
    std::mutex heldMutex;
    // Signalled by fakeBridgeRelease; each waiting export rechecks whether its own name is still
    // held.
    std::condition_variable heldReleased;
};

// Function-local static: built on first use. Its construction is thread-safe under C++11.
State& state()
{
    static State s;
    return s;
}

// What an export returns when nothing is queued or set. The start exports return 1; the text
// exports return null. An export missing from this table gets an empty reply.
const std::map<std::string, Reply>& baseDefaults()
{
    static const std::map<std::string, Reply> defaults = {{"init", "1"},
                                                          {"startViredaNet", "1"},
                                                          {"startMessagingService", "1"},
                                                          {"startQueryService", "1"},
                                                          {"startDownloadService", "1"},
                                                          {"startUploadService", "1"},
                                                          {"sendMessage", std::nullopt},
                                                          {"sendQuery", std::nullopt},
                                                          {"upload", "7"},
                                                          {"uploadManifest", "7"},
                                                          {"getUploadStatus", "0"},
                                                          {"isUploadXmlDone", "1"},
                                                          {"getUploadReply", std::nullopt},
                                                          {"downloadExercise", "3"},
                                                          {"downloadManifest", "4"},
                                                          {"getDownloadStatus", "100"},
                                                          {"isDownloadXmlDone", "1"},
                                                          {"getDownloadXml", std::nullopt},
                                                          {"getTranslationXml", std::nullopt},
                                                          {"getDownloadRefusal", std::nullopt},
                                                          {"cancelDownload", "1"},
                                                          {"detachThread", "1"},
                                                          {"endSession", "1"}};
    return defaults;
}

// Keeps the log free of null pointers. A real "(null)" text argument is logged the same way.
std::string text(const char* value)
{
    return value ? std::string(value) : std::string("(null)");
}

// First waits, with only heldMutex taken, while this export is the held one. Then it logs the call
// and takes the next queued reply, else the test's default, else the base default, else an empty
// reply. A held call is logged only once released.
Reply nextReply(const char* name, std::vector<std::string> args)
{
    State& s = state();
    {
        std::unique_lock<std::mutex> lock(s.heldMutex);
        s.heldReleased.wait(lock, [&s, name] { return s.held != name; });
    }
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.push_back({name, std::move(args)});
    // operator[] creates an empty queue for a name never queued, so an unscripted export falls
    // through to the defaults.
    auto& queue = s.queued[name];
    if (!queue.empty()) {
        Reply reply = queue.front();
        queue.pop_front();
        return reply;
    }
    auto custom = s.defaults.find(name);
    if (custom != s.defaults.end())
        return custom->second;
    auto base = baseDefaults().find(name);
    return base == baseDefaults().end() ? Reply() : base->second;
}

// No reply gives 0, and so does text that is not a number, through atoi.
int intReply(const char* name, std::vector<std::string> args)
{
    const Reply reply = nextReply(name, std::move(args));
    return reply ? std::atoi(reply->c_str()) : 0;
}

// The lock is taken again after nextReply has released it. The reply is then copied into returned
// so the caller gets a pointer that outlives this call.
const char* textReply(const char* name, std::vector<std::string> args)
{
    const Reply reply = nextReply(name, std::move(args));
    if (!reply)
        return nullptr;
    const std::lock_guard<std::mutex> lock(state().mutex);
    std::string& kept = state().returned[name];
    kept = *reply;
    return kept.c_str();
}

} // namespace

extern "C" {

// Declared ahead because fakeBridgeReset releases any held export before clearing.
void fakeBridgeRelease(void);

// Releases first so no export stays blocked. Queues, defaults and the log are cleared, but
// returned is left as it is, so text already handed out keeps pointing at live storage.
void fakeBridgeReset(void)
{
    fakeBridgeRelease();
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.queued.clear();
    s.defaults.clear();
    s.calls.clear();
}

// A null reply queues an empty one: the export then returns 0 or a null pointer once.
void fakeBridgeQueue(const char* exportName, const char* reply)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    state().queued[exportName].push_back(reply ? Reply(reply) : Reply());
}

// A null default makes the export return 0 or null every time, overriding the base default.
void fakeBridgeSetDefault(const char* exportName, const char* reply)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    state().defaults[exportName] = reply ? Reply(reply) : Reply();
}

// Only one export can be held at a time: a second hold replaces the first.
void fakeBridgeHold(const char* exportName)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.heldMutex);
    s.held = exportName ? exportName : "";
}

// Clears under the lock and notifies after unlocking; every waiter wakes and rechecks its name.
void fakeBridgeRelease(void)
{
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.heldMutex);
        s.held.clear();
    }
    s.heldReleased.notify_all();
}

int fakeBridgeCallCount(void)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    return int(state().calls.size());
}

// A call index out of range gives a null pointer. Deque entries do not move as calls are added, so
// the name stays valid until a reset.
const char* fakeBridgeCallName(int call)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    const auto& calls = state().calls;
    return call >= 0 && call < int(calls.size()) ? calls[call].name.c_str() : nullptr;
}

// Out of range gives -1, telling it apart from a call that had no arguments.
int fakeBridgeArgCount(int call)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    const auto& calls = state().calls;
    return call >= 0 && call < int(calls.size()) ? int(calls[call].args.size()) : -1;
}

// Both indexes are checked; either one out of range gives a null pointer.
const char* fakeBridgeArg(int call, int arg)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    const auto& calls = state().calls;
    if (call < 0 || call >= int(calls.size()) || arg < 0 || arg >= int(calls[call].args.size()))
        return nullptr;
    return calls[call].args[arg].c_str();
}

int init(void)
{
    return intReply("init", {});
}
int detachThread(void)
{
    return intReply("detachThread", {});
}
int startViredaNet(void)
{
    return intReply("startViredaNet", {});
}
int startMessagingService(void)
{
    return intReply("startMessagingService", {});
}
int startQueryService(void)
{
    return intReply("startQueryService", {});
}
int startDownloadService(void)
{
    return intReply("startDownloadService", {});
}
int startUploadService(void)
{
    return intReply("startUploadService", {});
}
int endSession(void)
{
    return intReply("endSession", {});
}
const char* sendMessage(const char* xml)
{
    return textReply("sendMessage", {text(xml)});
}
const char* sendQuery(const char* xml)
{
    return textReply("sendQuery", {text(xml)});
}

// Logs the xml, then the count, then each path: count 2 gives four arguments. A null path array
// logs "(null)" for each path.
int upload(const char* xml, const char** paths, int count)
{
    std::vector<std::string> args{text(xml), std::to_string(count)};
    for (int i = 0; i < count; ++i)
        args.push_back(text(paths ? paths[i] : nullptr));
    return intReply("upload", std::move(args));
}

int uploadManifest(const char* xml, const char* kind)
{
    return intReply("uploadManifest", {text(xml), text(kind)});
}
// The handle is logged as decimal text, so a test can match it against the number returned by
// upload.
int getUploadStatus(int handle)
{
    return intReply("getUploadStatus", {std::to_string(handle)});
}
int isUploadXmlDone(int handle)
{
    return intReply("isUploadXmlDone", {std::to_string(handle)});
}
const char* getUploadReply(int handle)
{
    return textReply("getUploadReply", {std::to_string(handle)});
}
// With nothing scripted, downloadExercise returns handle 3 and downloadManifest returns 4.
int downloadExercise(const char* persistentId)
{
    return intReply("downloadExercise", {text(persistentId)});
}

int downloadManifest(const char* persistentId, const char* kind)
{
    return intReply("downloadManifest", {text(persistentId), text(kind)});
}

int getDownloadStatus(int handle)
{
    return intReply("getDownloadStatus", {std::to_string(handle)});
}
int isDownloadXmlDone(int handle)
{
    return intReply("isDownloadXmlDone", {std::to_string(handle)});
}
const char* getDownloadXml(int handle)
{
    return textReply("getDownloadXml", {std::to_string(handle)});
}
const char* getTranslationXml(int handle)
{
    return textReply("getTranslationXml", {std::to_string(handle)});
}
const char* getDownloadRefusal(int handle)
{
    return textReply("getDownloadRefusal", {std::to_string(handle)});
}
int cancelDownload(int handle)
{
    return intReply("cancelDownload", {std::to_string(handle)});
}

} // extern "C"
