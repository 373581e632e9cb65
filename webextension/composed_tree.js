// The page as the user sees it: the document and every shadow root in it,
// open or closed, as far as the engine lets the extension look. Custom
// elements draw many players inside their own shadow roots, where the
// document's own queries do not reach.
"use strict";

var FloatmereComposedTree = (() => {
  const { shadowRootOf } = FloatmerePlatform;
  const knownRoots = new WeakSet();
  const rootListeners = [];

  function shadowRoot(element) {
    const root = shadowRootOf(element);
    if (root && !knownRoots.has(root)) {
      knownRoots.add(root);
      for (const listener of rootListeners) listener(root);
    }
    return root;
  }

  // Calls listener once for each shadow root found from now on, on any of
  // the ways below: events that do not cross a root's boundary can be heard
  // on the root.
  function onNewShadowRoot(listener) {
    rootListeners.push(listener);
  }

  // Every element under a point, the top-most first, an element inside a
  // shadow root before its host.
  function elementsFromPoint(x, y) {
    const found = [];
    const visit = (root) => {
      for (const element of root.elementsFromPoint(x, y)) {
        // A shadow root's answer goes on with the elements around its host.
        if (element.getRootNode() !== root) continue;
        const inner = shadowRoot(element);
        if (inner) visit(inner);
        found.push(element);
      }
    };
    visit(document);
    return found;
  }

  // The top-most element under a point, looked for inside shadow roots,
  // looking through the ignored element (the extension's own).
  function elementFromPoint(x, y, ignored = null) {
    let element = document.elementFromPoint(x, y);
    if (element && element === ignored)
      element = document.elementsFromPoint(x, y).find((candidate) => candidate !== ignored) ?? null;
    for (let root; element && (root = shadowRoot(element)); ) {
      const inner = root.elementFromPoint(x, y);
      if (!inner || inner.getRootNode() !== root) break;
      element = inner;
    }
    return element;
  }

  // The elements matching a selector in the document and in every shadow
  // root inside it.
  function querySelectorAll(selector) {
    const found = [];
    const roots = [document];
    for (let root; (root = roots.shift()); ) {
      found.push(...root.querySelectorAll(selector));
      for (const element of root.querySelectorAll("*")) {
        const inner = shadowRoot(element);
        if (inner) roots.push(inner);
      }
    }
    return found;
  }

  // What the document's activeElement or pictureInPictureElement names,
  // followed into shadow roots: the document itself names only the
  // outermost shadow host.
  function deepest(element, property) {
    for (let root; element && (root = shadowRoot(element)); ) {
      const inner = root[property];
      if (!inner || inner === element) break;
      element = inner;
    }
    return element ?? null;
  }

  function pictureInPictureElement() {
    return deepest(document.pictureInPictureElement, "pictureInPictureElement");
  }

  function fullscreenElement() {
    return deepest(document.fullscreenElement, "fullscreenElement");
  }

  // The element a key goes to: the event's first target, inside the shadow
  // roots it is retargeted from.
  function keyTarget(event) {
    return deepest(event.composedPath()[0], "activeElement");
  }

  // The element's parent in the composed tree: a shadow root's host stands
  // for the root.
  function parentOf(element) {
    return element.parentElement ?? element.parentNode?.host ?? null;
  }

  return {
    onNewShadowRoot,
    elementsFromPoint,
    elementFromPoint,
    querySelectorAll,
    pictureInPictureElement,
    fullscreenElement,
    keyTarget,
    parentOf,
  };
})();
