import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { test } from "node:test";

import { extensionDir } from "./load_script.mjs";

const manifest = JSON.parse(readFileSync(extensionDir + "manifest.json", "utf8"));

test("every file the manifest and the popup name is there", () => {
  const files = [
    ...Object.values(manifest.icons),
    ...Object.values(manifest.action.default_icon),
    manifest.action.default_popup,
    manifest.background.service_worker,
    ...manifest.background.scripts,
    ...manifest.content_scripts.flatMap((script) => script.js),
  ];
  const popup = readFileSync(extensionDir + manifest.action.default_popup, "utf8");
  for (const [, source] of popup.matchAll(/(?:src|href)="([^"]+)"/g))
    files.push(new URL(source, "file:///" + manifest.action.default_popup).pathname.slice(1));
  for (const file of files) assert.ok(existsSync(extensionDir + file), file);
});

test("the background worker loads what the background scripts list", () => {
  const worker = readFileSync(extensionDir + manifest.background.service_worker, "utf8");
  const imported = [...worker.matchAll(/importScripts\(([^)]*)\)/g)]
    .flatMap(([, args]) => [...args.matchAll(/"([^"]+)"/g)].map(([, file]) => file));
  assert.deepEqual([...imported, manifest.background.service_worker], manifest.background.scripts);
});
