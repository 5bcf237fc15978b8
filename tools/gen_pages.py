#!/usr/bin/env python3
"""The pages the game opens when no address is set: the privacy policy and the store page, made
from docs/privacy.md and docs/store-page.md as plain HTML (headings, paragraphs, lists, `code`)."""
import argparse
import html
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGES = {"privacy.html": "docs/privacy.md", "store.html": "docs/store-page.md"}


def inline(text):
    return re.sub(r"`([^`]+)`", r"<code>\1</code>", html.escape(text, quote=False))


def render(markdown):
    out, para, items, title = [], [], [], "Wakeline"

    def flush():
        if para:
            out.append("<p>" + inline(" ".join(para)) + "</p>")
            para.clear()
        if items:
            out.append("<ul>" + "".join("<li>" + inline(i) + "</li>" for i in items) + "</ul>")
            items.clear()

    for line in markdown.splitlines():
        s = line.strip()
        if not s:
            flush()
        elif s.startswith("#"):
            flush()
            level = len(s) - len(s.lstrip("#"))
            text = s[level:].strip()
            if level == 1:
                title = text
            out.append("<h%d>%s</h%d>" % (level, inline(text), level))
        elif s.startswith("- "):
            if para:
                flush()
            items.append(s[2:])
        elif items and line.startswith("  "):
            items[-1] += " " + s
        else:
            para.append(s)
    flush()
    return ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>%s</title>\n"
            "<style>body{font-family:sans-serif;max-width:44em;margin:2em auto;padding:0 1em;line-height:1.5}"
            "code{background:#eee;padding:0 .2em}</style>\n</head>\n<body>\n%s\n</body>\n</html>\n"
            % (html.escape(title), "\n".join(out)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "assets"))
    args = ap.parse_args()
    os.makedirs(os.path.join(args.out, "pages"), exist_ok=True)
    for page, source in PAGES.items():
        with open(os.path.join(ROOT, source), encoding="utf-8") as f:
            text = render(f.read())
        with open(os.path.join(args.out, "pages", page), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
