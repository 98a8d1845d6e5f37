#!/usr/bin/env python3
"""Git merge driver for Qt Linguist .ts files: keeps every message of both sides.

Configure once per clone:
    git config merge.linguist.driver "python3 scripts/merge-ts.py %O %A %B"
Messages are matched by (context, source); where both sides translated one message
differently, ours wins. The result is written to %A, sorted by context, then by source.
"""
import sys
import xml.etree.ElementTree as ET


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
    out = ET.Element("TS", root.attrib)
    contexts = {}
    for (name, source) in sorted(merged):
        if name not in contexts:
            contexts[name] = ET.SubElement(out, "context")
            ET.SubElement(contexts[name], "name").text = name
        contexts[name].append(merged[(name, source)])
    ET.indent(out, space="    ")
    with open(ours_path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        f.write(ET.tostring(out, encoding="unicode"))
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
