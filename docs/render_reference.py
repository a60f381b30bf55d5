#!/usr/bin/env python3
"""Renders the language reference, written once in docs/language.md, as a
manual page (roff, man macros) and as an HTML page.

    render_reference.py SOURCE --man OUT.7 --html OUT.html --version V

The source is a small Markdown subset, kept small so that both outputs stay
exact:

    first line        "% TITLE - one-line description"
    # Heading         a section; ## Heading, a subsection
    paragraph         lines up to a blank line
    - item            a bullet list item (continued by indented lines)
    term              a definition: the term on its own line, then lines
    : text            starting ": " (continued by indented lines)
    ```lang ... ```   a code block; "fennimarch" and "output" blocks are the
                      examples that tests/docs runs
    `code`, *emph*    inline forms
"""

import argparse
import html
import re
import sys


class Block:
    def __init__(self, kind, text="", items=None, lang=""):
        self.kind = kind  # section, subsection, para, bullets, definitions, code
        self.text = text
        self.items = items or []
        self.lang = lang


def parse(source):
    lines = source.split("\n")
    if not lines[0].startswith("% "):
        raise SystemExit("the first line must be '% TITLE - description'")
    title = lines[0][2:].strip()
    blocks = []
    i = 1

    def gather(first, i):
        """The text of an item: its first line and the indented lines after it."""
        parts = [first]
        while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
            parts.append(lines[i].strip())
            i += 1
        return " ".join(parts), i

    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("```"):
            lang = line[3:].strip()
            body = []
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                body.append(lines[i])
                i += 1
            if i == len(lines):
                raise SystemExit("a code block is not closed")
            i += 1
            blocks.append(Block("code", "\n".join(body), lang=lang))
        elif line.startswith("## "):
            blocks.append(Block("subsection", line[3:].strip()))
            i += 1
        elif line.startswith("# "):
            blocks.append(Block("section", line[2:].strip()))
            i += 1
        elif line.startswith("- "):
            items = []
            while i < len(lines) and lines[i].startswith("- "):
                text, i = gather(lines[i][2:].strip(), i + 1)
                items.append(text)
            blocks.append(Block("bullets", items=items))
        elif i + 1 < len(lines) and lines[i + 1].startswith(": "):
            items = []
            while i + 1 < len(lines) and lines[i].strip() and lines[i + 1].startswith(": "):
                term = lines[i].strip()
                text, i = gather(lines[i + 1][2:].strip(), i + 2)
                items.append((term, text))
                while i < len(lines) and not lines[i].strip() and i + 2 < len(lines) and lines[i + 2].startswith(": "):
                    i += 1
            blocks.append(Block("definitions", items=items))
        else:
            parts = []
            while i < len(lines) and lines[i].strip() and not lines[i].startswith(("```", "#", "- ")):
                parts.append(lines[i].strip())
                i += 1
            blocks.append(Block("para", " ".join(parts)))
    return title, blocks


INLINE = re.compile(r"`([^`]+)`|\*([^*\s][^*]*)\*")


def roff_escape(text, code=False):
    text = text.replace("\\", "\\e")
    if code:
        text = text.replace("-", "\\-")
    return text


def roff_inline(text):
    out = []
    pos = 0
    for match in INLINE.finditer(text):
        out.append(roff_escape(text[pos:match.start()]))
        if match.group(1) is not None:
            out.append("\\fB" + roff_escape(match.group(1), code=True) + "\\fR")
        else:
            out.append("\\fI" + roff_escape(match.group(2)) + "\\fR")
        pos = match.end()
    out.append(roff_escape(text[pos:]))
    return roff_line("".join(out))


def roff_line(line):
    # A line starting with a period or apostrophe would be a request.
    return "\\&" + line if line.startswith((".", "'")) else line


def render_man(title, blocks, version):
    name, _, description = title.partition(" - ")
    out = [
        '.\\" Generated from docs/language.md by docs/render_reference.py.',
        ".TH %s 7 \"2026\" \"Fennimarch %s\" \"Fennimarch Manual\"" % (name.upper(), version),
        ".SH NAME",
        "%s \\- %s" % (name, roff_escape(description)),
    ]
    for block in blocks:
        if block.kind == "section":
            out.append(".SH " + roff_escape(block.text.upper()))
        elif block.kind == "subsection":
            out.append(".SS " + roff_escape(block.text))
        elif block.kind == "para":
            out += [".PP", roff_inline(block.text)]
        elif block.kind == "bullets":
            for item in block.items:
                out += [".IP \\(bu 2", roff_inline(item)]
            out.append(".PP")
        elif block.kind == "definitions":
            for term, text in block.items:
                out += [".TP", roff_inline(term), roff_inline(text)]
            out.append(".PP")
        elif block.kind == "code":
            out += [".PP", ".RS 4", ".nf", ".ft CR"]
            out += [roff_line(roff_escape(line, code=True)) if line else "" for line in block.text.split("\n")]
            out += [".ft R", ".fi", ".RE"]
    # Paragraph macros right after a list or before a heading are redundant.
    cleaned = []
    for line in out:
        if cleaned and cleaned[-1] == ".PP" and (line.startswith((".SH", ".SS", ".PP"))):
            cleaned.pop()
        cleaned.append(line)
    # An empty line in roff output is a blank line in the page; inside a
    # code block it is meant, elsewhere there is none.
    return "\n".join(line if line else ".sp" for line in cleaned) + "\n"


def html_inline(text):
    out = []
    pos = 0
    for match in INLINE.finditer(text):
        out.append(html.escape(text[pos:match.start()]))
        if match.group(1) is not None:
            out.append("<code>" + html.escape(match.group(1)) + "</code>")
        else:
            out.append("<em>" + html.escape(match.group(2)) + "</em>")
        pos = match.end()
    out.append(html.escape(text[pos:]))
    return "".join(out)


def anchor(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")


def render_html(title, blocks, version):
    name, _, description = title.partition(" - ")
    sections = [block.text for block in blocks if block.kind == "section"]
    out = [
        "<!DOCTYPE html>",
        '<html lang="en">',
        "<head>",
        '<meta charset="utf-8">',
        "<title>%s(7) - %s</title>" % (html.escape(name), html.escape(description)),
        "<style>",
        "body { max-width: 50em; margin: 2em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.45; }",
        "pre { background: #f4f4f4; padding: 0.6em 0.8em; overflow-x: auto; }",
        "pre.output { background: #eef4ee; }",
        "dt { font-weight: bold; margin-top: 0.6em; }",
        "code { font-size: 95%; }",
        "</style>",
        "</head>",
        "<body>",
        "<h1>%s(7) &mdash; %s</h1>" % (html.escape(name), html.escape(description)),
        "<p>Fennimarch %s</p>" % html.escape(version),
        "<nav><ul>",
    ]
    out += ['<li><a href="#%s">%s</a></li>' % (anchor(s), html.escape(s)) for s in sections]
    out.append("</ul></nav>")
    for block in blocks:
        if block.kind == "section":
            out.append('<h2 id="%s">%s</h2>' % (anchor(block.text), html.escape(block.text)))
        elif block.kind == "subsection":
            out.append("<h3>%s</h3>" % html.escape(block.text))
        elif block.kind == "para":
            out.append("<p>%s</p>" % html_inline(block.text))
        elif block.kind == "bullets":
            out.append("<ul>")
            out += ["<li>%s</li>" % html_inline(item) for item in block.items]
            out.append("</ul>")
        elif block.kind == "definitions":
            out.append("<dl>")
            for term, text in block.items:
                out += ["<dt>%s</dt>" % html_inline(term), "<dd>%s</dd>" % html_inline(text)]
            out.append("</dl>")
        elif block.kind == "code":
            css = ' class="output"' if block.lang == "output" else ""
            out.append("<pre%s>%s</pre>" % (css, html.escape(block.text)))
    out += ["</body>", "</html>"]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("source")
    parser.add_argument("--man", required=True)
    parser.add_argument("--html", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    with open(args.source, encoding="utf-8") as f:
        title, blocks = parse(f.read())
    with open(args.man, "w", encoding="utf-8") as f:
        f.write(render_man(title, blocks, args.version))
    with open(args.html, "w", encoding="utf-8") as f:
        f.write(render_html(title, blocks, args.version))


if __name__ == "__main__":
    sys.exit(main())
