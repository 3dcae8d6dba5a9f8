#!/usr/bin/env python3
"""Writes large generated text documents (no copyrighted text) for bench/text.sh.

usage: make_text_fixtures.py OUT_DIR
  book.txt   about 10 MB of plain text with chapter headings
  book.md    about 4 MB of GitHub-flavoured Markdown
  book.docx  a Word document of about 500 pages: headings, lists, tables, emphasis
"""
import random
import sys
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

WORDS = ("the river ran under old stone bridges while lanterns swayed above quiet streets and "
         "merchants counted coins beside barrels of salt fish wool and amber from northern ports "
         "a clerk wrote letters by candle light about ships storms debts marriages and rumours").split()


def sentence(rng, n=None):
    words = [rng.choice(WORDS) for _ in range(n or rng.randint(8, 22))]
    return " ".join(words).capitalize() + "."


def paragraph(rng, sentences=None):
    return " ".join(sentence(rng) for _ in range(sentences or rng.randint(3, 7)))


def write_text(path, rng, target_bytes=10 * 1024 * 1024):
    parts, size, chapter = [], 0, 0
    while size < target_bytes:
        chapter += 1
        block = f"\nCHAPTER {chapter}\n\n" if chapter % 2 else f"\nchapter {chapter}: A New Day\n\n"
        block += "\n\n".join(paragraph(rng) for _ in range(40)) + "\n"
        parts.append(block)
        size += len(block)
    path.write_text("Generated Chronicle\n" + "".join(parts), encoding="utf-8")


def write_markdown(path, rng, target_bytes=4 * 1024 * 1024):
    parts, size, section = [], 0, 0
    while size < target_bytes:
        section += 1
        block = [f"## Section {section}\n", paragraph(rng).replace("river", "**river**").replace("coins", "*coins*"), ""]
        block += [f"- {sentence(rng, 6)}" for _ in range(4)] + [""]
        block += [f"1. [ ] {sentence(rng, 5)} ~~old~~ see https://example.org/{section}" for _ in range(3)] + [""]
        block += ["| Item | Count | Note |", "|---|---:|---|"]
        block += [f"| {rng.choice(WORDS)} | {rng.randint(1, 999)} | `{rng.choice(WORDS)}` |" for _ in range(5)] + [""]
        block += ["> " + sentence(rng), "", "```", "code line " + str(section), "```", ""]
        text = "\n".join(block) + "\n"
        parts.append(text)
        size += len(text)
    path.write_text("# Generated Handbook\n\n" + "".join(parts), encoding="utf-8")


W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def run(text, props=""):
    rpr = f"<w:rPr>{props}</w:rPr>" if props else ""
    return f'<w:r>{rpr}<w:t xml:space="preserve">{escape(text)}</w:t></w:r>'


def para(runs, style=None, num=None):
    ppr = ""
    if style or num:
        ppr = "<w:pPr>"
        if style:
            ppr += f'<w:pStyle w:val="{style}"/>'
        if num:
            ppr += f'<w:numPr><w:ilvl w:val="{num[1]}"/><w:numId w:val="{num[0]}"/></w:numPr>'
        ppr += "</w:pPr>"
    return f"<w:p>{ppr}{runs}</w:p>"


def body_paragraph(rng):
    out = []
    for i, s in enumerate(sentence(rng) for _ in range(rng.randint(3, 6))):
        props = ["", "<w:b/>", "<w:i/>", '<w:u w:val="single"/>', "<w:strike/>"][i % 5]
        out.append(run(s + " ", props))
    return para("".join(out))


def write_docx(path, rng, pages=500):
    body = []
    for page in range(1, pages + 1):
        if page % 10 == 1:
            body.append(para(run(f"Chapter {page // 10 + 1}"), style="Heading1"))
        body.append(para(run(f"Part {page}"), style="Heading2"))
        body += [body_paragraph(rng) for _ in range(3)]
        body += [para(run(sentence(rng, 7)), num=(1 + page % 2, lvl)) for lvl in (0, 0, 1)]
        rows = "".join(
            "<w:tr>" + "".join(f"<w:tc>{para(run(rng.choice(WORDS)))}</w:tc>" for _ in range(3)) + "</w:tr>"
            for _ in range(4))
        body.append(f"<w:tbl>{rows}</w:tbl>")
    document = f'<?xml version="1.0" encoding="UTF-8"?><w:document {W}><w:body>{"".join(body)}</w:body></w:document>'
    styles = (f'<?xml version="1.0" encoding="UTF-8"?><w:styles {W}>'
              '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/></w:style>'
              '<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/></w:style></w:styles>')
    numbering = (f'<?xml version="1.0" encoding="UTF-8"?><w:numbering {W}>'
                 '<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl>'
                 '<w:lvl w:ilvl="1"><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum>'
                 '<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl>'
                 '<w:lvl w:ilvl="1"><w:numFmt w:val="lowerLetter"/></w:lvl></w:abstractNum>'
                 '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>'
                 '<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num></w:numbering>')
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    ct = "application/vnd.openxmlformats-officedocument.wordprocessingml"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   f'<Override PartName="/word/document.xml" ContentType="{ct}.document.main+xml"/>'
                   f'<Override PartName="/word/styles.xml" ContentType="{ct}.styles+xml"/>'
                   f'<Override PartName="/word/numbering.xml" ContentType="{ct}.numbering+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{rel}/officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/_rels/document.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{rel}/styles" Target="styles.xml"/>'
                   f'<Relationship Id="rId2" Type="{rel}/numbering" Target="numbering.xml"/></Relationships>')
        z.writestr("word/document.xml", document)
        z.writestr("word/styles.xml", styles)
        z.writestr("word/numbering.xml", numbering)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(7)
    write_text(out / "book.txt", rng)
    write_markdown(out / "book.md", rng)
    write_docx(out / "book.docx", rng)


if __name__ == "__main__":
    main()
