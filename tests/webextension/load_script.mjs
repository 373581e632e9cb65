// Loads one of the extension's classic scripts into a fresh context, the way
// a browser would, and returns the namespace it declares.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import vm from "node:vm";

export const extensionDir = fileURLToPath(new URL("../../webextension/", import.meta.url));

export function loadScript(file, name) {
  const context = vm.createContext({});
  vm.runInContext(readFileSync(extensionDir + file, "utf8"), context, { filename: file });
  return context[name];
}
