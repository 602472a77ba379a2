<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ZoAudio</name>
    <message>
        <source>The disk is full. Please free some space on it, then record again.</source>
        <translation>Der Datenträger ist voll. Bitte schaffen Sie dort Platz und nehmen Sie dann erneut auf.</translation>
    </message>
    <message>
        <source>The system reports: %1.</source>
        <translation>Das System meldet: %1.</translation>
    </message>
    <message>
        <source>Your recording could not be written.</source>
        <translation>Ihre Aufnahme konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>No microphone was found, so nothing was recorded. Please connect a microphone, then record again.</source>
        <translation>Es wurde kein Mikrofon gefunden, daher wurde nichts aufgenommen. Bitte schließen Sie ein Mikrofon an und nehmen Sie dann erneut auf.</translation>
    </message>
    <message>
        <source>The microphone could not be used, so nothing was recorded. Please check that it is connected, then record again.</source>
        <translation>Das Mikrofon konnte nicht verwendet werden, daher wurde nichts aufgenommen. Bitte prüfen Sie, ob es angeschlossen ist, und nehmen Sie dann erneut auf.</translation>
    </message>
    <message>
        <source>The recording was too short to hold any sound, so nothing was recorded. Please record again and stop a little later.</source>
        <translation>Die Aufnahme war zu kurz, um Ton zu enthalten, daher wurde nichts aufgenommen. Bitte nehmen Sie erneut auf und beenden Sie die Aufnahme etwas später.</translation>
    </message>
</context>
</TS>
