/*
 * Drives every bridge export against a scripted client jar whose answers can be predicted and
 * which records the arguments it received. A test can ask for that record with the query "LAST".
 * The virtual machine and the client are made once per process and then stay.
 * exportsBeforeInitAreSilent must therefore run before initPrintsFiveLines, and every later test
 * depends on that init. QtTest runs the test functions in the order they are declared. Each test
 * captures standard output and standard error around its calls, so it can compare exactly what the
 * bridge printed.
 */
#include "BridgeScriptedTest.h"

#include "BridgeCases.h"
#include "StdCapture.h"

#include <QTest>

#include <cstring>

// A missing export fails the whole run here. The working directory then holds the scripted jar
// under the name the bridge's class path expects, and mDir keeps that directory until the run
// ends.
void BridgeScriptedTest::initTestCase()
{
    QString error;
    QVERIFY2(mApi.load(&error), qPrintable(error));
    QVERIFY(BridgeCases::enterWorkDir(mDir, QStringLiteral(VIREDA_SCRIPTED_JAR)));
}

// The scripted client answers "LAST" with the record of the call before.
QByteArray BridgeScriptedTest::lastCall()
{
    // The capture keeps this query's own echo out of the caller's capture. "LAST" reports the call
    // just before it, so this must directly follow the call being checked. The "text:" prefix is
    // stripped, while a null reply stays "null".
    StdCapture quiet;
    QByteArray got = mApi.call("sendQuery", {"LAST"});
    quiet.finish();
    return got.startsWith("text:") ? got.mid(5) : got;
}

void BridgeScriptedTest::exportsBeforeInitAreSilent_data()
{
    BridgeCases::addNotStartedRows();
}

// Nothing is printed because each export checks started() before it writes its banner or makes its
// local frame.
void BridgeScriptedTest::exportsBeforeInitAreSilent()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArray, result);
    StdCapture capture;
    const QByteArray got = mApi.call(name, args);
    capture.finish();
    QCOMPARE(got, result);
    QCOMPARE(capture.out(), QByteArray());
    QCOMPARE(capture.err(), QByteArray());
}

// This must be the first init() in the process; a later one prints only "\n-=init()=-". An empty
// standard error shows that no Java exception was described.
void BridgeScriptedTest::initPrintsFiveLines()
{
    StdCapture capture;
    const QByteArray got = mApi.call("init");
    capture.finish();
    QCOMPARE(got, QByteArray("1"));
    QCOMPARE(capture.out(), BridgeCases::initLines());
    QCOMPARE(capture.err(), QByteArray());
}

void BridgeScriptedTest::numberExports_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QByteArray>("out");
    // These are the two lines loggedIntCall prints before calling Java. The banner and the method
    // name differ only for downloadExercise, whose banner is "download".
    auto logged = [](const QByteArray& banner, const QByteArray& method) {
        return "\n-=" + banner + "()=-\nCalling ViredaClientNetwork." + method + "()\n";
    };
    // The rows run once each and in order, so the five starts give 11 to 15 and endSession gives
    // 16. Reordering or repeating these rows shifts the expected numbers.
    int value = 11; // the scripted client numbers its starts from 11
    for (const char* start : {"startViredaNet", "startMessagingService", "startQueryService", "startDownloadService",
                              "startUploadService"}) {
        QTest::newRow(start) << QByteArray(start) << QByteArrayList{} << QByteArray::number(value++)
                             << logged(start, start);
    }
    QTest::newRow("endSession") << QByteArray("endSession") << QByteArrayList{} << QByteArray("16")
                                << logged("endSession", "endSession");
    // The expected value is a per-method thousand plus the handle: getDownloadStatus with handle 5
    // gives 1005.
    QTest::newRow("getDownloadStatus") << QByteArray("getDownloadStatus") << QByteArrayList{"5"} << QByteArray("1005")
                                       << logged("getDownloadStatus", "getDownloadStatus");
    // The polling exports print nothing even when the call succeeds.
    QTest::newRow("isDownloadXmlDone") << QByteArray("isDownloadXmlDone") << QByteArrayList{"5"} << QByteArray("2005")
                                       << QByteArray();
    // The export is isUploadXmlDone, but the Java method it looks up is isUploadXMLDone.
    QTest::newRow("isUploadXmlDone calls isUploadXMLDone")
        << QByteArray("isUploadXmlDone") << QByteArrayList{"5"} << QByteArray("3005") << QByteArray();
    QTest::newRow("getUploadStatus") << QByteArray("getUploadStatus") << QByteArrayList{"5"} << QByteArray("4005")
                                     << logged("getUploadStatus", "getUploadStatus");
    QTest::newRow("cancelDownload") << QByteArray("cancelDownload") << QByteArrayList{"5"} << QByteArray("5005")
                                    << logged("cancelDownload", "cancelDownload");
    // The manifest calls print nothing on success either.
    QTest::newRow("uploadManifest") << QByteArray("uploadManifest") << QByteArrayList{"<l/>", "lesson"}
                                    << QByteArray("21") << QByteArray();
    QTest::newRow("downloadManifest") << QByteArray("downloadManifest") << QByteArrayList{"p", "lesson"}
                                      << QByteArray("22") << QByteArray();
    QTest::newRow("downloadExercise") << QByteArray("downloadExercise") << QByteArrayList{"p"} << QByteArray("23")
                                      << logged("download", "downloadExercise");
    // 1000 plus -3 gives 997, which shows that a negative handle reaches Java unchanged as a jint.
    QTest::newRow("negative handle") << QByteArray("getDownloadStatus") << QByteArrayList{"-3"} << QByteArray("997")
                                     << logged("getDownloadStatus", "getDownloadStatus");
}

void BridgeScriptedTest::numberExports()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArray, result);
    QFETCH(QByteArray, out);
    StdCapture capture;
    const QByteArray got = mApi.call(name, args);
    capture.finish();
    QCOMPARE(got, result);
    QCOMPARE(capture.out(), out);
    QCOMPARE(capture.err(), QByteArray());
}

void BridgeScriptedTest::textExports_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QByteArray>("result");
    // The exports spell Xml, while the Java methods they call spell XML.
    QTest::newRow("getDownloadXml calls getDownloadXML")
        << QByteArray("getDownloadXml") << 7 << QByteArray("text:download-xml:7");
    QTest::newRow("getTranslationXml calls getTranslationXML")
        << QByteArray("getTranslationXml") << 7 << QByteArray("text:translation-xml:7");
    QTest::newRow("getUploadReply") << QByteArray("getUploadReply") << 7 << QByteArray("text:upload-reply:7");
    QTest::newRow("getDownloadRefusal") << QByteArray("getDownloadRefusal") << 7 << QByteArray("text:refusal:7");
    // With handle -1 the scripted client returns null. convertJStrToCStr then fails on the null
    // reference, so the export returns null, and textByHandle prints nothing in that case.
    QTest::newRow("getDownloadXml null") << QByteArray("getDownloadXml") << -1 << QByteArray("null");
    QTest::newRow("getTranslationXml null") << QByteArray("getTranslationXml") << -1 << QByteArray("null");
    QTest::newRow("getUploadReply null") << QByteArray("getUploadReply") << -1 << QByteArray("null");
    QTest::newRow("getDownloadRefusal null") << QByteArray("getDownloadRefusal") << -1 << QByteArray("null");
}

// The text exports print nothing on either path when the method exists.
void BridgeScriptedTest::textExports()
{
    QFETCH(QByteArray, name);
    QFETCH(int, handle);
    QFETCH(QByteArray, result);
    StdCapture capture;
    const QByteArray got = mApi.call(name, {QByteArray::number(handle)});
    capture.finish();
    QCOMPARE(got, result);
    QCOMPARE(capture.out(), QByteArray());
    QCOMPARE(capture.err(), QByteArray());
}

void BridgeScriptedTest::argumentsReachJava_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("record");
    // A record is the Java method's name and its arguments joined by "|".
    QTest::newRow("uploadManifest") << QByteArray("uploadManifest") << QByteArrayList{"<lesson/>", "lesson"}
                                    << QByteArray("uploadManifest|<lesson/>|lesson");
    // The null kind shows as "null": convertCStrToJStr gives a null jstring for a null C string,
    // and twoTextCall passes it on without a check.
    QTest::newRow("uploadManifest null kind")
        << QByteArray("uploadManifest") << QByteArrayList{"<t/>", BridgeApi::kNull}
        << QByteArray("uploadManifest|<t/>|null");
    // The two texts must arrive in the order the export received them, even though twoTextCall
    // converts both strings before it looks up the method.
    QTest::newRow("downloadManifest order") << QByteArray("downloadManifest") << QByteArrayList{"pm-1", "exercise"}
                                            << QByteArray("downloadManifest|pm-1|exercise");
    QTest::newRow("downloadExercise") << QByteArray("downloadExercise") << QByteArrayList{"pm-2"}
                                      << QByteArray("downloadExercise|pm-2");
}

void BridgeScriptedTest::argumentsReachJava()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArray, record);
    StdCapture quiet;
    mApi.call(name, args);
    quiet.finish();
    QCOMPARE(lastCall(), record);
}

// The record lists the array's elements after the second "|", joined by commas; with no paths that
// part is empty. The result is 100 plus the array's length.
void BridgeScriptedTest::uploadBuildsPathArray_data()
{
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("no paths") << QByteArrayList{"<x/>"} << QByteArray("100")
                              << QByteArray("\n-=upload()=-\nNumber of files to upload is 0\n")
                              << QByteArray("upload|<x/>|");
    QTest::newRow("one path") << QByteArrayList{"<x/>", "Content/a.wav"} << QByteArray("101")
                              << QByteArray("\n-=upload()=-\nNumber of files to upload is 1\n")
                              << QByteArray("upload|<x/>|Content/a.wav");
    // The null path fails to convert, so a line is printed and its element stays null, as
    // NewObjectArray made it. The count still reports both paths.
    QTest::newRow("null path left null")
        << QByteArrayList{"<x/>", "a.wav", BridgeApi::kNull} << QByteArray("102")
        << QByteArray("\n-=upload()=-\nERROR: unable to create jstring filepath\nNumber of files to upload is 2\n")
        << QByteArray("upload|<x/>|a.wav,<null>");
    // A failed message conversion is only reported, and Java is called with a null string.
    QTest::newRow("null message goes on")
        << QByteArrayList{BridgeApi::kNull, "b.wav"} << QByteArray("101")
        << QByteArray("\n-=upload()=-\nERROR: unable to create jstring XMLData\nNumber of files to upload is 1\n")
        << QByteArray("upload|null|b.wav");
}

void BridgeScriptedTest::uploadBuildsPathArray()
{
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArray, result);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, record);
    StdCapture capture;
    const QByteArray got = mApi.call("upload", args);
    capture.finish();
    QCOMPARE(got, result);
    QCOMPARE(capture.out(), out);
    QCOMPARE(capture.err(), QByteArray());
    QCOMPARE(lastCall(), record);
}

// The scripted reply is "sendMessage:" plus the request. The final echo uses BridgeEcho::text, so
// output ends at the closing quote with no newline.
void BridgeScriptedTest::sendMessageEchoesRequestAndReply()
{
    StdCapture capture;
    const QByteArray got = mApi.call("sendMessage", {"<m>hi</m>"});
    capture.finish();
    QCOMPARE(got, QByteArray("text:sendMessage:<m>hi</m>"));
    QCOMPARE(capture.out(), QByteArray("\n-=sendMessage()=-\n<m>hi</m>\n-=End of sendMessage()=-\n"
                                       "Calling ViredaClientNetwork.sendMessage()\n"
                                       "sendMessage() got REPLY FROM SERVER:\n\"sendMessage:<m>hi</m>\n\""));
    QCOMPARE(capture.err(), QByteArray());
}

// Strings in hidden must not appear anywhere in standard output, and strings in shown must. In the
// second row, CDATA holds "pw</password>x", so the mask must run to the end of the CDATA section
// and not stop at the first "</password>". passwordAnswer is masked, passwordQuestion is kept, and
// attributes and an empty element pass through as they are.
void BridgeScriptedTest::secretsAreMaskedInEcho_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArrayList>("hidden");
    QTest::addColumn<QByteArrayList>("shown");
    QTest::newRow("login cdata") << QByteArray("<login><username><![CDATA[ann]]></username>"
                                               "<password><![CDATA[s3cret]]></password></login>")
                                 << QByteArrayList{"s3cret"} << QByteArrayList{"<password>********</password>", "ann"};
    QTest::newRow("register with answer")
        << QByteArray(
               "<general><password><![CDATA[pw</password>x]]></password><passwordQuestion>pet?</passwordQuestion>"
               "<passwordAnswer>rex</passwordAnswer></general>")
        << QByteArrayList{"pw<", "x]]", "rex"}
        << QByteArrayList{"<passwordQuestion>pet?</passwordQuestion>", "<passwordAnswer>********</passwordAnswer>"};
    QTest::newRow("attribute and text") << QByteArray("<password kind=\"p\">plain</password>")
                                        << QByteArrayList{"plain"}
                                        << QByteArrayList{"<password kind=\"p\">********</password>"};
    QTest::newRow("empty element kept") << QByteArray("<a><password/><b>x</b></a>") << QByteArrayList{}
                                        << QByteArrayList{"<password/><b>x</b>"};
}

void BridgeScriptedTest::secretsAreMaskedInEcho()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArrayList, hidden);
    QFETCH(QByteArrayList, shown);
    StdCapture capture;
    const QByteArray got = mApi.call("sendMessage", {request});
    capture.finish();
    // Java receives the request unchanged; only the echo hides secrets.
    QCOMPARE(got, "text:sendMessage:" + request);
    for (const QByteArray& secret : hidden)
        QVERIFY2(!capture.out().contains(secret), capture.out().constData());
    for (const QByteArray& text : shown)
        QVERIFY2(capture.out().contains(text), capture.out().constData());
    // The reply contains the request, so the checks on hidden also cover the masked echo of the
    // reply.
    QVERIFY(capture.out().contains("got REPLY FROM SERVER"));
}

void BridgeScriptedTest::nullReplies_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("out");
    // With "NULL" the scripted client returns null. sendMessage has already echoed the request
    // "NULL" before its error line, while sendQuery prints only its banner and its message. Both
    // messages go through BridgeEcho::text, so neither ends in a newline.
    QTest::newRow("sendMessage") << QByteArray("sendMessage")
                                 << QByteArray("\n-=sendMessage()=-\nNULL\n-=End of sendMessage()=-\n"
                                               "Calling ViredaClientNetwork.sendMessage()\n"
                                               "JNI ERROR: convertJStrToCStr failed");
    QTest::newRow("sendQuery") << QByteArray("sendQuery")
                               << QByteArray("\n-=sendQuery()=-\nQuery returned null. Network error.");
}

void BridgeScriptedTest::nullReplies()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, out);
    StdCapture capture;
    const QByteArray got = mApi.call(name, {"NULL"});
    capture.finish();
    QCOMPARE(got, QByteArray("null"));
    QCOMPARE(capture.out(), out);
    QCOMPARE(capture.err(), QByteArray());
}

// An empty Java string converts with a length of 0, so both exports return an empty text rather
// than null. The endsWith check shows that sendMessage echoes an empty reply between its quotes
// and that sendQuery prints nothing after its banner.
void BridgeScriptedTest::emptyReplyIsAReply()
{
    StdCapture capture;
    const QByteArray message = mApi.call("sendMessage", {"EMPTY"});
    const QByteArray query = mApi.call("sendQuery", {"EMPTY"});
    capture.finish();
    QCOMPARE(message, QByteArray("text:"));
    QCOMPARE(query, QByteArray("text:"));
    QVERIFY(capture.out().endsWith("sendMessage() got REPLY FROM SERVER:\n\"\n\"\n-=sendQuery()=-\n"));
}

// "THROW" and handle -7 make the scripted client throw. Each row expects the failure value its
// export returns when threw() finds a pending exception.
void BridgeScriptedTest::exceptionThenWorkingCall_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<QByteArray>("failure");
    QTest::newRow("sendMessage") << QByteArray("sendMessage") << QByteArrayList{"THROW"} << QByteArray("null");
    QTest::newRow("sendQuery") << QByteArray("sendQuery") << QByteArrayList{"THROW"} << QByteArray("null");
    QTest::newRow("downloadExercise") << QByteArray("downloadExercise") << QByteArrayList{"THROW"} << QByteArray("-1");
    QTest::newRow("upload") << QByteArray("upload") << QByteArrayList{"THROW", "a.wav"} << QByteArray("-1");
    QTest::newRow("getDownloadStatus") << QByteArray("getDownloadStatus") << QByteArrayList{"-7"} << QByteArray("-999");
    QTest::newRow("isUploadXmlDone") << QByteArray("isUploadXmlDone") << QByteArrayList{"-7"} << QByteArray("0");
    QTest::newRow("getTranslationXml") << QByteArray("getTranslationXml") << QByteArrayList{"-7"} << QByteArray("null");
}

void BridgeScriptedTest::exceptionThenWorkingCall()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArray, failure);
    StdCapture capture;
    const QByteArray got = mApi.call(name, args);
    // This query can succeed only if the bridge cleared the exception left by the call before.
    const QByteArray next = mApi.call("sendQuery", {"after"});
    capture.finish();
    QCOMPARE(got, failure);
    // threw() describes the exception to standard error before it clears it, so the scripted
    // message must appear there.
    QVERIFY2(capture.err().contains("scripted failure"), capture.err().constData());
    QCOMPARE(next, QByteArray("text:sendQuery:after"));
}

// After "CODEPOINTS:", the scripted client answers with the hexadecimal code points it received,
// separated by spaces. This checks the UTF-8 to UTF-16 conversion, including surrogate pairs for
// code points above U+FFFF. Each malformed byte, cut sequence or encoded surrogate must turn into
// exactly one U+FFFD.
void BridgeScriptedTest::textRoundTrip_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("codePoints");
    QTest::addColumn<QByteArray>("back");
    const QByteArray bad = "\xef\xbf\xbd"; // U+FFFD
    QTest::newRow("latin, cjk and beyond U+FFFF")
        << QByteArray("ñ 汉 𠀀") << QByteArray("f1 20 6c49 20 20000") << QByteArray("ñ 汉 𠀀");
    QTest::newRow("emoji pair") << QByteArray("a😀b") << QByteArray("61 1f600 62") << QByteArray("a😀b");
    QTest::newRow("malformed byte") << QByteArray("x\xff"
                                                  "y")
                                    << QByteArray("78 fffd 79") << "x" + bad + "y";
    QTest::newRow("cut sequence") << QByteArray("\xe6\xb1"
                                                "z")
                                  << QByteArray("fffd 7a") << bad + "z";
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("fffd") << bad;
}

// The first query checks what Java received; the second checks the way back from UTF-16 to UTF-8,
// where each U+FFFD returns as its three UTF-8 bytes.
void BridgeScriptedTest::textRoundTrip()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, codePoints);
    QFETCH(QByteArray, back);
    StdCapture quiet;
    const QByteArray seen = mApi.call("sendQuery", {"CODEPOINTS:" + sent});
    const QByteArray echoed = mApi.call("sendQuery", {sent});
    quiet.finish();
    QCOMPARE(seen, "text:" + codePoints);
    QCOMPARE(echoed, "text:sendQuery:" + back);
}

// The exports are called directly to keep their raw pointers, because call() copies text at once.
// Each text export keeps its own string, so a second call to getDownloadXml must change only its
// own text, and second must still read the translation text.
void BridgeScriptedTest::returnedTextLastsUntilSameExportIsCalled()
{
    using HandleTextFn = const char* (*)(int);
    auto download = reinterpret_cast<HandleTextFn>(mApi.resolve("getDownloadXml"));
    auto translation = reinterpret_cast<HandleTextFn>(mApi.resolve("getTranslationXml"));
    auto reply = reinterpret_cast<HandleTextFn>(mApi.resolve("getUploadReply"));
    QVERIFY(download && translation && reply);
    const char* first = download(1);
    const char* second = translation(2);
    const char* third = reply(3);
    QVERIFY(first && second && third);
    QCOMPARE(first, "download-xml:1");
    QCOMPARE(second, "translation-xml:2");
    QCOMPARE(third, "upload-reply:3");
    // This reuses the string that first pointed into, so first is not read after this point.
    const char* again = download(44);
    QCOMPARE(again, "download-xml:44");
    QCOMPARE(second, "translation-xml:2");
}
