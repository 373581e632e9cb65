// In the page's own world, before any of the page's scripts: tells the
// extension's content scripts of each shadow root the page attaches, naming
// its host, so that they need not ask every element a busy page adds
// whether it carries one. It runs with the page's privileges and holds
// nothing of the extension's; the page could send the same message itself,
// and all the content scripts take from one is an element to look at.
"use strict";

(() => {
  // Where extension APIs show, this is no page's world: an engine that runs
  // the script beside the content scripts gains nothing from it.
  if (globalThis.chrome?.runtime?.id || globalThis.browser?.runtime?.id) return;
  const type = "floatmere-shadow-root";
  // Kept now: the page may replace the originals once its scripts run.
  const { apply, defineProperty, getOwnPropertyDescriptor } = Reflect;
  const { addEventListener, dispatchEvent } = EventTarget.prototype;
  const Told = MouseEvent;
  const channel = window;
  // The host goes as the event's related target, which the content scripts'
  // world reads as its own view of the same element.
  const tell = (host) => apply(dispatchEvent, channel, [new Told(type, { __proto__: null, relatedTarget: host })]);

  const native = getOwnPropertyDescriptor(Element.prototype, "attachShadow");
  const { attachShadow } = {
    attachShadow(init) {
      const root = apply(native.value, this, arguments);
      tell(this);
      return root;
    },
  };
  defineProperty(Element.prototype, "attachShadow", { ...native, value: attachShadow });

  // The content scripts ask, as they start, whether this script is there: a
  // plain event of the same type, answered naming no element.
  apply(addEventListener, channel, [
    type,
    (event) => {
      if (!("relatedTarget" in event)) tell(null);
    },
    { __proto__: null, capture: true },
  ]);
})();
