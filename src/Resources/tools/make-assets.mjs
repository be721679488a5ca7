// Builds the image files of the asset catalogue at build time. Every image the catalogue names
// (AssetCatalogue.inc) is either our own artwork (Assets/<name>.svg, copied as it is) or a glyph
// of the Phosphor icon family, written as an SVG from the pinned @iconify-json/ph package. Any
// other name stops the build: the catalogue never holds an image that no file backs.
//
//   node make-assets.mjs <AssetCatalogue.inc> <own-artwork-dir> <iconify-package-dir> <out-dir>
import { readFileSync, writeFileSync, mkdirSync, existsSync, copyFileSync } from "node:fs";
import { join } from "node:path";

const [catalogue, ownDir, iconifyDir, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: make-assets.mjs <AssetCatalogue.inc> <own-artwork-dir> <iconify-package-dir> <out-dir>");
  process.exit(2);
}

const names = [...readFileSync(catalogue, "utf8").matchAll(/^TAVLIO_IMAGE_ASSET\(\w+, "([^"]+)"\)/gm)].map((m) => m[1]);
const iconSet = JSON.parse(readFileSync(join(iconifyDir, "icons.json"), "utf8"));
const info = JSON.parse(readFileSync(join(iconifyDir, "info.json"), "utf8"));
const manifest = JSON.parse(readFileSync(join(iconifyDir, "package.json"), "utf8"));

mkdirSync(outDir, { recursive: true });
const failures = [];
for (const name of names) {
  const target = join(outDir, `${name}.svg`);
  const own = join(ownDir, `${name}.svg`);
  if (existsSync(own)) {
    copyFileSync(own, target);
    continue;
  }
  const icon = iconSet.icons[name];
  if (!icon) {
    failures.push(name);
    continue;
  }
  const width = icon.width ?? iconSet.width ?? 16;
  const height = icon.height ?? iconSet.height ?? 16;
  // Glyphs are drawn white, the window's text colour; screens that want another colour
  // recolour the drawn pixels.
  const body = icon.body.replaceAll("currentColor", "#FFFFFF");
  writeFileSync(
    target,
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">${body}</svg>\n`,
  );
}
if (failures.length) {
  console.error(`No artwork for these catalogue images: ${failures.join(", ")}`);
  process.exit(1);
}

// The catalogue's colours travel beside its images.
copyFileSync(join(ownDir, "colors.json"), join(outDir, "colors.json"));

// The icon family's licence travels with the glyphs.
writeFileSync(
  join(outDir, "ICONS-LICENSE.txt"),
  [
    `${info.name} icons ${info.version}, by ${info.author.name} (${info.author.url})`,
    `from the npm package ${manifest.name} ${manifest.version}`,
    `Licence: ${info.license.title} (SPDX ${info.license.spdx}), ${info.license.url}`,
    "",
  ].join("\n"),
);
