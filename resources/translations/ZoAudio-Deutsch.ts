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
</context>
</TS>
