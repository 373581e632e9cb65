// The extension's three switches, kept by the native host as named booleans,
// and how the host's answer, the defaults and changes the host has not taken
// yet make the settings in force.
"use strict";

var FloatmereSettings = (() => {
  const names = ["pipOnTabSwitch", "pipButton", "pipShortcut"];

  // Every feature is on until the user turns it off.
  const defaults = Object.freeze(Object.fromEntries(names.map((name) => [name, true])));

  // The stored settings in a host reply ({"settings": {...}}), or null when
  // the reply is not one. A reply with an error is not one either: a host
  // that could not read its file answers empty settings, which are not what
  // the user set.
  function fromReply(reply) {
    if (reply?.error !== undefined) return null;
    const stored = reply?.settings;
    return stored !== null && typeof stored === "object" && !Array.isArray(stored) ? stored : null;
  }

  // The settings in force: a change not yet stored wins over the host's
  // value, which wins over the default. Values that are not booleans and
  // names the extension does not know are left out; the host keeps what
  // other writers put there.
  function effective(stored, pending) {
    const pick = (source, name) => (typeof source?.[name] === "boolean" ? source[name] : undefined);
    return Object.fromEntries(
      names.map((name) => [name, pick(pending, name) ?? pick(stored, name) ?? defaults[name]]),
    );
  }

  // The changes waiting for the host with one more: a later change to the
  // same switch replaces the earlier one. Unknown names and non-booleans are
  // refused, so nothing but the three switches ever reaches the host.
  function withChange(pending, name, value) {
    if (!names.includes(name) || typeof value !== "boolean") return { ...pending };
    return { ...pending, [name]: value };
  }

  return { names, defaults, fromReply, effective, withChange };
})();
