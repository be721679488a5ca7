// Unpacks one face of a web font (WOFF 1.0) into a plain OpenType file whose names put it in
// the family it belongs to. The pinned package's subset files name each weight a family of its
// own ("Montserrat SemiBold", style "Regular"), so a text asking for Montserrat at semibold
// would fall back to the nearest weight of "Montserrat" proper; with family and style names
// rewritten, the font database finds every weight in one family. Glyphs and metrics are kept.
//
//   node name-font.mjs <in.woff> <out.otf> <family> <style>
import { readFileSync, writeFileSync } from "node:fs";
import { inflateSync } from "node:zlib";

const [input, output, family, style] = process.argv.slice(2);
if (!style) {
  console.error("usage: name-font.mjs <in.woff> <out.otf> <family> <style>");
  process.exit(2);
}
const fail = (why) => {
  console.error(`${input}: ${why}`);
  process.exit(1);
};

const woff = readFileSync(input);
if (woff.length < 44 || woff.readUInt32BE(0) !== 0x774f4646) fail("not a WOFF 1.0 file");
const flavor = woff.readUInt32BE(4);
const numTables = woff.readUInt16BE(12);
if (44 + numTables * 20 > woff.length) fail("table directory past the end");

const tables = new Map();
for (let i = 0; i < numTables; i++) {
  const at = 44 + i * 20;
  const tag = woff.toString("latin1", at, at + 4);
  const offset = woff.readUInt32BE(at + 4);
  const compLength = woff.readUInt32BE(at + 8);
  const origLength = woff.readUInt32BE(at + 12);
  if (offset + compLength > woff.length) fail(`table ${tag} past the end`);
  const stored = woff.subarray(offset, offset + compLength);
  const data = compLength < origLength ? inflateSync(stored) : Buffer.from(stored);
  if (data.length !== origLength) fail(`table ${tag} has the wrong length`);
  tables.set(tag, data);
}
if (!tables.has("name")) fail("no name table");

// The name table again, with the family (1) and style (2) names replaced and the typographic
// ones (16, 17), which would override them, left out.
function renamed(name) {
  const format = name.readUInt16BE(0);
  const count = name.readUInt16BE(2);
  const storage = name.readUInt16BE(4);
  if (format !== 0 && format !== 1) fail(`name table format ${format}`);
  const records = [];
  for (let i = 0; i < count; i++) {
    const at = 6 + i * 12;
    const [platform, encoding, language, id, length, offset] = [0, 2, 4, 6, 8, 10].map((o) => name.readUInt16BE(at + o));
    if (id === 16 || id === 17) continue;
    let bytes = name.subarray(storage + offset, storage + offset + length);
    if (id === 1 || id === 2) {
      const text = id === 1 ? family : style;
      const wide = platform === 0 || platform === 3;
      bytes = wide ? Buffer.from(text, "utf16le").swap16() : Buffer.from(text, "latin1");
    }
    records.push({ platform, encoding, language, id, bytes });
  }
  records.sort((a, b) => a.platform - b.platform || a.encoding - b.encoding || a.language - b.language || a.id - b.id);
  const header = Buffer.alloc(6 + records.length * 12);
  header.writeUInt16BE(0, 0);
  header.writeUInt16BE(records.length, 2);
  header.writeUInt16BE(header.length, 4);
  let offset = 0;
  records.forEach((r, i) => {
    const at = 6 + i * 12;
    [r.platform, r.encoding, r.language, r.id, r.bytes.length, offset].forEach((v, k) => header.writeUInt16BE(v, at + k * 2));
    offset += r.bytes.length;
  });
  return Buffer.concat([header, ...records.map((r) => r.bytes)]);
}
tables.set("name", renamed(tables.get("name")));

const checksum = (data) => {
  const padded = Buffer.concat([data, Buffer.alloc((4 - (data.length % 4)) % 4)]);
  let sum = 0;
  for (let i = 0; i < padded.length; i += 4) sum = (sum + padded.readUInt32BE(i)) >>> 0;
  return sum;
};

const tags = [...tables.keys()].sort();
const entrySelector = Math.floor(Math.log2(tags.length));
const searchRange = 2 ** entrySelector * 16;
const head = Buffer.alloc(12 + tags.length * 16);
head.writeUInt32BE(flavor, 0);
head.writeUInt16BE(tags.length, 4);
head.writeUInt16BE(searchRange, 6);
head.writeUInt16BE(entrySelector, 8);
head.writeUInt16BE(tags.length * 16 - searchRange, 10);
const parts = [head];
let offset = head.length;
tags.forEach((tag, i) => {
  const data = tables.get(tag);
  if (tag === "head" && data.length >= 12) data.writeUInt32BE(0, 8);  // summed again below
  const at = 12 + i * 16;
  head.write(tag, at, "latin1");
  head.writeUInt32BE(checksum(data), at + 4);
  head.writeUInt32BE(offset, at + 8);
  head.writeUInt32BE(data.length, at + 12);
  const padding = Buffer.alloc((4 - (data.length % 4)) % 4);
  parts.push(data, padding);
  offset += data.length + padding.length;
});
const font = Buffer.concat(parts);
const headAt = head.readUInt32BE(12 + tags.indexOf("head") * 16 + 8);
if (tags.includes("head")) font.writeUInt32BE((0xb1b0afba - checksum(font)) >>> 0, headAt + 8);
writeFileSync(output, font);
