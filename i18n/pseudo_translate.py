#!/usr/bin/env python3
"""Writes a pseudo-translation of a Qt Linguist catalogue: every source text is
accented and wrapped in ⟦ ⟧, so a window shown with it tells at a glance which
texts bypass translation, and which get cut off when a language runs longer.

usage: pseudo_translate.py SOURCE.ts OUTPUT.ts LANGUAGE
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

ACCENTED = str.maketrans("AEIOUYaeiouycnsz", "ÀÉÎÖÜÝàéîöüýçñšž")
# Placeholders (%1, %n, %L1), mnemonics (&) and entities stay as they are.
KEEP = re.compile(r"(%L?\d+|%n|&\w)")


def pseudo(text):
    parts = KEEP.split(text)
    return "⟦" + "".join(p if KEEP.fullmatch(p) else p.translate(ACCENTED) for p in parts) + "⟧"


def main(source, output, language):
    tree = ElementTree.parse(source)
    root = tree.getroot()
    root.set("language", language)
    root.set("sourcelanguage", "en")
    for message in root.iter("message"):
        text = message.findtext("source", "")
        translation = message.find("translation")
        if translation is None:
            translation = ElementTree.SubElement(message, "translation")
        translation.attrib.pop("type", None)
        for child in list(translation):
            translation.remove(child)
        if message.get("numerus") == "yes":
            translation.text = None
            for _ in range(2):
                ElementTree.SubElement(translation, "numerusform").text = pseudo(text)
        else:
            translation.text = pseudo(text)
    tree.write(output, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main(*sys.argv[1:4])
