#!/usr/bin/env python3
"""Writes the message table of the catalogue (src/catalogue/message_table.inc).

The rows come from the design documents, raw Markdown: in each section titled
"Messages of ...", the lines of its "**Data model**" block that start with `- "`.
A row is

    - "KEY"
    - "KEY" — English: "TEXT"            (an optional parenthetical note may follow)
    - "KEY" — English: the key itself

Keys and texts are written with C-style escapes (\\r, \\n, \\\\ and \\"), which are
also JSON string escapes, so each quoted string is decoded with the json module and
nothing is ever retyped. Rows that give no English take theirs from english.tsv,
which is kept by hand: one row per line, `"KEY"<TAB>"TEXT"`, both in the same quoted
form. `--missing` prints the rows that still need an English text in that form. A slip in
a given English text (a wrong word, a misspelling) is mended in english_mended.tsv,
`"KEY"<TAB>"GIVEN"<TAB>"MENDED"`: the given text is named, so a mend whose slip the
documents no longer hold is an error, never a silent override. The player's own rows,
for what only this system meets, follow the documents' rows from player_rows.tsv, in the
same form.

"%I64d" becomes "%lld" in keys and texts: glibc's printf does not know the first.

Usage:
    gen_catalogue.py --docs DIR            regenerate the table
    gen_catalogue.py --docs DIR --check    exit 1 unless the committed table matches
    gen_catalogue.py --docs DIR --missing  print english.tsv lines still to write
"""

import argparse
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
ENGLISH_FILE = os.path.join(HERE, "english.tsv")
MENDED_FILE = os.path.join(HERE, "english_mended.tsv")
PLAYER_ROWS_FILE = os.path.join(HERE, "player_rows.tsv")
OUTPUT_FILE = os.path.join(REPO, "src", "catalogue", "message_table.inc")

SECTION_HEADING = re.compile(r"^# \S+ [0-9.]+: (Messages of .*)$")
SEPARATOR = " \u2014 English: "
KEY_ITSELF = "the key itself"
ALLOWED_ESCAPES = set('rn\\"')
PLACEHOLDER = re.compile(r"%(?:%|[-+ #0]*[0-9]*(?:\.[0-9]+)?(?:hh|h|ll|l|L|z|j|t|I64)?[diouxXeEfgGcsp])")
# Given English texts that drop the key's placeholders. Harmless: printf ignores
# surplus arguments.
PLACEHOLDER_EXCEPTIONS = {"■ファイル %s (分割 %d,%d)が見つかりません\n"}


class RowError(Exception):
    pass


def split_quoted(text):
    """Splits `"..." rest` into the decoded string and the rest."""
    if not text.startswith('"'):
        raise RowError("expected a quoted string: " + text)
    i = 1
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in ALLOWED_ESCAPES:
                raise RowError("unexpected escape in: " + text)
            i += 2
            continue
        if c == '"':
            return json.loads(text[: i + 1]), text[i + 1 :]
        i += 1
    raise RowError("unterminated string: " + text)


def parse_row(line):
    """Returns (key, english or None, english is the key itself)."""
    key, rest = split_quoted(line[2:])
    if rest == "":
        return key, None, False
    if not rest.startswith(SEPARATOR):
        raise RowError("unexpected text after the key: " + line)
    rest = rest[len(SEPARATOR) :]
    if rest == KEY_ITSELF:
        return key, key, True
    english, note = split_quoted(rest)
    if note and not re.fullmatch(r" \([^()]*\)", note):
        raise RowError("unexpected text after the English: " + line)
    return key, english, False


def read_sections(docs):
    """Yields (section title, [row lines]) for every message section of the docs."""
    for name in sorted(os.listdir(docs)):
        if not name.endswith(".md"):
            continue
        with open(os.path.join(docs, name), encoding="utf-8", newline="") as f:
            lines = f.read().split("\n")
        title = None
        rows = []
        in_model = False
        for line in lines:
            if line.startswith("# "):
                if title is not None:
                    yield title, rows
                m = SECTION_HEADING.match(line)
                title = m.group(1) if m else None
                rows, in_model = [], False
                continue
            if title is None:
                continue
            if line.startswith("**"):
                in_model = line.strip() == "**Data model**"
                continue
            if in_model and line.startswith('- "'):
                rows.append(line.rstrip("\r"))
        if title is not None:
            yield title, rows


def read_quoted_rows(path, texts):
    """Maps each key of a tab-separated file to the list of its `texts` quoted texts."""
    table = {}
    with open(path, encoding="utf-8", newline="") as f:
        for number, line in enumerate(f.read().split("\n"), 1):
            if line == "" or line.startswith("#"):
                continue
            try:
                key, rest = split_quoted(line)
                values = []
                for _ in range(texts):
                    if not rest.startswith("\t"):
                        raise RowError("expected a tab before a quoted text")
                    text, rest = split_quoted(rest[1:])
                    values.append(text)
                if rest:
                    raise RowError("unexpected text after the English")
            except (RowError, json.JSONDecodeError) as e:
                raise RowError("%s:%d: %s" % (path, number, e))
            if key in table:
                raise RowError("%s:%d: key listed twice" % (path, number))
            table[key] = values
    return table


def read_english(path):
    return {key: texts[0] for key, texts in read_quoted_rows(path, 1).items()}


def mend(rows, given, mended_path):
    """Puts the mended texts of english_mended.tsv in place of the slips they name."""
    for key, (slip, mended) in read_quoted_rows(mended_path, 2).items():
        name = json.dumps(key, ensure_ascii=False)
        if key not in given:
            raise RowError("english_mended.tsv mends a row that gives no English: " + name)
        if given[key] != slip:
            raise RowError("english_mended.tsv names a slip the row no longer has: " + name)
        if mended == slip:
            raise RowError("english_mended.tsv changes nothing in: " + name)
        if line_breaks(mended) != line_breaks(slip) or placeholders(mended) != placeholders(slip):
            raise RowError("english_mended.tsv changes more than words in: " + name)
        for row in rows:
            if row[0] == key:
                row[1] = mended


def placeholders(text):
    return PLACEHOLDER.findall(text)


def line_breaks(text):
    return re.findall(r"\r\n|\n\r|\r|\n", text)


def collect(docs, english_path, player_rows_path=PLAYER_ROWS_FILE, allow_missing=False,
            mended_path=MENDED_FILE):
    rows = []  # (key, english, section)
    seen = set()
    counts = []
    given = {}  # the English texts the documents give, not the key itself
    for title, lines in read_sections(docs):
        counts.append((title, len(lines)))
        for line in lines:
            key, english, itself = parse_row(line)
            if key in seen:
                raise RowError("key listed twice: " + json.dumps(key, ensure_ascii=False))
            seen.add(key)
            rows.append([key, english])
            if english is not None and not itself:
                given[key] = english
    if not rows:
        raise RowError("no message rows found under " + docs)
    mend(rows, given, mended_path)

    written = read_english(english_path)
    missing = []
    for row in rows:
        key, english = row
        if english is not None:
            if key in written:
                raise RowError("english.tsv repeats a row that has its English: " + key)
            continue
        if key not in written:
            missing.append(key)
            continue
        text = written[key]
        if line_breaks(text) != line_breaks(key):
            raise RowError("english.tsv changes the line breaks of: " + json.dumps(key, ensure_ascii=False))
        row[1] = text
    stale = set(written) - seen
    if stale:
        raise RowError("english.tsv holds keys that are no rows: " + ", ".join(json.dumps(k, ensure_ascii=False) for k in sorted(stale)))
    if missing and not allow_missing:
        raise RowError("%d rows have no English; run with --missing" % len(missing))

    for key, english in read_english(player_rows_path).items():
        if key in seen:
            raise RowError("player_rows.tsv repeats a row of the documents: " + json.dumps(key, ensure_ascii=False))
        if line_breaks(english) != line_breaks(key):
            raise RowError("player_rows.tsv changes the line breaks of: " + json.dumps(key, ensure_ascii=False))
        seen.add(key)
        rows.append([key, english])

    for key, english in rows:
        if english is None or key in PLACEHOLDER_EXCEPTIONS:
            continue
        if placeholders(key) != placeholders(english):
            raise RowError("placeholders differ: %s / %s" % (json.dumps(key, ensure_ascii=False), json.dumps(english, ensure_ascii=False)))
    return rows, missing, counts


def cpp_literal(text):
    out = []
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\r":
            out.append("\\r")
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif c == "?":
            out.append("\\?")  # never a trigraph, whatever the language level
        elif ord(c) < 0x20 or ord(c) == 0x7F or 0x80 <= ord(c) < 0xA0:
            raise RowError("control character in a message: " + json.dumps(text))
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def normalise(text):
    return text.replace("%I64d", "%lld")


def render(rows):
    out = [
        "// The rows of the message catalogue: Japanese key, English text, and both again as",
        "// wide texts. Written by tools/catalogue/gen_catalogue.py; do not edit by hand.",
        "// clang-format off",
    ]
    for key, english in rows:
        k = cpp_literal(normalise(key))
        e = cpp_literal(normalise(english))
        out.append("{%s,\n %s,\n L%s,\n L%s}," % (k, e, k, e))
    out.append("// clang-format on")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--docs", required=True, help="folder of the design documents")
    parser.add_argument("--english", default=ENGLISH_FILE)
    parser.add_argument("--player-rows", default=PLAYER_ROWS_FILE)
    parser.add_argument("--mended", default=MENDED_FILE)
    parser.add_argument("--output", default=OUTPUT_FILE)
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--check", action="store_true")
    mode.add_argument("--missing", action="store_true")
    args = parser.parse_args()

    try:
        rows, missing, counts = collect(args.docs, args.english, args.player_rows, allow_missing=args.missing,
                                         mended_path=args.mended)
    except (RowError, json.JSONDecodeError, OSError) as e:
        print("gen_catalogue: " + str(e), file=sys.stderr)
        return 2

    if args.missing:
        for key in missing:
            sys.stdout.write(json.dumps(key, ensure_ascii=False) + '\t""\n')
        return 0

    text = render(rows)
    if args.check:
        try:
            with open(args.output, encoding="utf-8", newline="") as f:
                committed = f.read()
        except OSError as e:
            print("gen_catalogue: " + str(e), file=sys.stderr)
            return 1
        if committed != text:
            print("gen_catalogue: %s differs from what the rows give; regenerate it" % args.output, file=sys.stderr)
            return 1
        print("gen_catalogue: %s is up to date (%d rows)" % (args.output, len(rows)))
        return 0

    with open(args.output, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    summary = ", ".join("%d" % n for _, n in counts)
    print("gen_catalogue: wrote %d rows (%s) to %s" % (len(rows), summary, args.output))
    return 0


if __name__ == "__main__":
    sys.exit(main())
