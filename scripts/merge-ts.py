#!/usr/bin/env python3
"""Git merge driver for Qt Linguist .ts files: keeps every message of both sides.

Configure once per clone:
    git config merge.linguist.driver "python3 scripts/merge-ts.py %O %A %B"
Messages are matched by (context, source) and carry a source and a translation only;
where both sides translated one message
differently, ours wins. The result is written to %A, sorted by context, then by source.
"""
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape


def messages(path):
    out = {}
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, FileNotFoundError):
        return out, None
    for context in root.iter("context"):
        name = context.findtext("name") or ""
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            out[(name, source)] = message
    return out, root


def finished(message):
    t = message.find("translation")
    return t is not None and t.get("type") != "unfinished" and (t.text or "")


def main():
    base_path, ours_path, theirs_path = sys.argv[1:4]
    ours, ours_root = messages(ours_path)
    theirs, theirs_root = messages(theirs_path)
    root = ours_root if ours_root is not None else theirs_root
    if root is None:
        return 1
    merged = dict(theirs)
    for key, message in ours.items():
        if key not in merged or finished(message) or not finished(merged[key]):
            merged[key] = message
    # Written in lupdate's own layout, so `make translations` after a merge changes nothing.
    def text(value):
        return escape(value or "", {"'": "&apos;", '"': "&quot;"})

    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>",
             "<TS" + "".join(' %s="%s"' % (k, text(v)) for k, v in root.attrib.items()) + ">"]
    current = None
    for (name, source) in sorted(merged):
        if name != current:
            if current is not None:
                lines.append("</context>")
            lines += ["<context>", "    <name>%s</name>" % text(name)]
            current = name
        message = merged[(name, source)]
        translation = message.find("translation")
        attributes = "".join(' %s="%s"' % (k, text(v)) for k, v in translation.attrib.items()) if translation is not None else ""
        lines += ["    <message>",
                  "        <source>%s</source>" % text(source),
                  "        <translation%s>%s</translation>" % (attributes, text(translation.text if translation is not None else "")),
                  "    </message>"]
    if current is not None:
        lines.append("</context>")
    lines.append("</TS>")
    with open(ours_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
