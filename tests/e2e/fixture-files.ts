import { crc32, deflateRawSync, deflateSync } from 'node:zlib';

// Writers for the documents the journeys open: small, exact and made on the spot.

interface OutlineEntry {
  title: string;
  page: number;
  children?: OutlineEntry[];
}
interface PdfFixture {
  title?: string;
  pages: string[][];
  outline?: OutlineEntry[];
  /** This page (1-based) also draws a billion tiny squares through nested forms: it never finishes. */
  endlessPage?: number;
}

/** Form XObjects nine levels deep, each drawing the next ten times; returns the outermost one's id. */
function addEndlessForms(add: (body: string) => number): number {
  let inner = 0;
  for (let level = 0; level < 9; level += 1) {
    const content = (inner ? '/X Do ' : '0 0 1 1 re f ').repeat(10);
    const resources = inner ? `/Resources << /XObject << /X ${inner} 0 R >> >> ` : '';
    inner = add(`<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] ${resources}/Length ${content.length} >>\nstream\n${content}\nendstream`);
  }
  return inner;
}

const pdfString = (text: string) => `(${text.replace(/[\\()]/g, (c) => `\\${c}`)})`;

/**
 * A PDF of Helvetica lines on 612 × 792 pages (20 pt, 28 pt apart, from the
 * top left), with an optional title and outline, and a cross-reference table
 * with exact offsets.
 */
export function makePdf({ title, pages, outline, endlessPage }: PdfFixture): Buffer {
  const objects: string[] = ['', '', '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'];
  const add = (body = '') => objects.push(body);
  const pageIds = pages.map((lines, i) => {
    const shown = lines.map((line) => `${pdfString(line)} Tj T*`).join(' ');
    const endless = i + 1 === endlessPage ? addEndlessForms(add) : 0;
    const content = `BT /F1 20 Tf 28 TL 72 720 Td ${shown} ET` + (endless ? ' /X0 Do' : '');
    const forms = endless ? ` /XObject << /X0 ${endless} 0 R >>` : '';
    const contentId = add(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
    return add(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >>${forms} >> /Contents ${contentId} 0 R >>`,
    );
  });
  const addOutline = (items: OutlineEntry[], parent: number) => {
    const ids = items.map(() => add());
    items.forEach((item, i) => {
      const kids = item.children?.length ? addOutline(item.children, ids[i]!) : null;
      objects[ids[i]! - 1] =
        `<< /Title ${pdfString(item.title)} /Parent ${parent} 0 R /Dest [${pageIds[item.page - 1]} 0 R /XYZ null null null]` +
        (i > 0 ? ` /Prev ${ids[i - 1]} 0 R` : '') +
        (i < ids.length - 1 ? ` /Next ${ids[i + 1]} 0 R` : '') +
        (kids ? ` /First ${kids.first} 0 R /Last ${kids.last} 0 R /Count ${kids.count}` : '') +
        ' >>';
    });
    const count = items.reduce((sum, item) => sum + 1 + (item.children?.length ?? 0), 0);
    return { first: ids[0]!, last: ids[ids.length - 1]!, count };
  };
  let outlineRef = '';
  if (outline?.length) {
    const root = add();
    const { first, last, count } = addOutline(outline, root);
    objects[root - 1] = `<< /Type /Outlines /First ${first} 0 R /Last ${last} 0 R /Count ${count} >>`;
    outlineRef = ` /Outlines ${root} 0 R`;
  }
  const info = add(`<< /Title ${pdfString(title ?? '')} /Producer (pelio tests) >>`);
  objects[0] = `<< /Type /Catalog /Pages 2 0 R${outlineRef} >>`;
  objects[1] = `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(' ')}] /Count ${pageIds.length} >>`;

  let out = '%PDF-1.4\n';
  const offsets = objects.map((body, i) => {
    const offset = out.length;
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return offset;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  out += offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('');
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R /Info ${info} 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

/**
 * A ZIP archive of the entries (text or bytes) in the given order, each deflated or, with
 * `stored`, kept as it is (an EPUB's first entry must be stored).
 */
export function zipArchive(entries: [name: string, content: string | Buffer][], { stored = false } = {}): Buffer {
  const method = stored ? 0 : 8;
  const flags = stored ? 0 : 0x21;
  const locals: Buffer[] = [];
  const centrals: Buffer[] = [];
  let offset = 0;
  for (const [name, content] of entries) {
    const data = typeof content === 'string' ? Buffer.from(content, 'utf8') : content;
    const packed = stored ? data : deflateRawSync(data);
    const nameBytes = Buffer.from(name, 'utf8');
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(method, 8);
    local.writeUInt16LE(flags, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(method, 10);
    central.writeUInt16LE(flags, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, packed);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

function pngChunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const typed = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

/** A PNG of one colour, `width` × `height` pixels. */
export function solidPng(width: number, height: number, [red, green, blue]: [number, number, number]): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.writeUInt8(8, 8); // bits per channel
  header.writeUInt8(2, 9); // RGB
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x++) row.set([red, green, blue], 1 + x * 3);
  const pixels = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(pixels)),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}
