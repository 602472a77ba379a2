<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>WavReader</name>
    <message>
        <source>it is not a readable file</source>
        <translation>Die Datei ist nicht lesbar</translation>
    </message>
    <message>
        <source>it is not a WAV sound</source>
        <translation>Die Datei ist keine WAV-Aufnahme</translation>
    </message>
    <message>
        <source>its format chunk is cut short</source>
        <translation>Der Format-Abschnitt der Datei ist unvollständig</translation>
    </message>
    <message>
        <source>its extensible format chunk is cut short</source>
        <translation>Der erweiterte Format-Abschnitt der Datei ist unvollständig</translation>
    </message>
    <message>
        <source>it has no channels</source>
        <translation>Die Datei hat keine Kanäle</translation>
    </message>
    <message>
        <source>its sample rate is 0</source>
        <translation>Die Abtastrate der Datei ist 0</translation>
    </message>
    <message>
        <source>its encoding (%1) does not play</source>
        <translation>Die Kodierung der Datei (%1) wird nicht abgespielt</translation>
    </message>
    <message>
        <source>it has %1 channels, more than %2</source>
        <translation>Die Datei hat %1 Kanäle, mehr als %2</translation>
    </message>
    <message>
        <source>its sample rate of %1 Hz does not play</source>
        <translation>Die Abtastrate der Datei von %1 Hz wird nicht abgespielt</translation>
    </message>
    <message>
        <source>its frame size does not match its format</source>
        <translation>Die Rahmengröße der Datei passt nicht zu ihrem Format</translation>
    </message>
    <message>
        <source>it has two format chunks</source>
        <translation>Die Datei hat zwei Format-Abschnitte</translation>
    </message>
    <message>
        <source>it has no format chunk</source>
        <translation>Die Datei hat keinen Format-Abschnitt</translation>
    </message>
    <message>
        <source>it holds no samples</source>
        <translation>Die Datei enthält keine Tonwerte</translation>
    </message>
    <message>
        <source>it is larger than %1 MB</source>
        <translation>Die Datei ist größer als %1 MB</translation>
    </message>
</context>
</TS>
