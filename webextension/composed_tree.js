// The page as the user sees it: the document and every shadow root in it,
// open or closed, as far as the engine lets the extension look. Custom
// elements draw many players inside their own shadow roots, where the
// document's own queries do not reach.
"use strict";

var FloatmereComposedTree = (() => {
  const { shadowRootOf, listenForShadowRoots } = FloatmerePlatform;
  // The elements that may carry a shadow root, besides custom elements.
  const hostNames = new Set([
    "article", "aside", "blockquote", "body", "div", "footer", "h1", "h2", "h3", "h4", "h5", "h6", "header", "main",
    "nav", "p", "section", "span",
  ]);
  const knownRoots = new WeakSet();
  const rootListeners = [];
  const changeListeners = [];
  // The page's videos: the document's own as the engine keeps them, those of
  // shadow roots as they come by watching each root for what is added, so
  // that nothing walks the whole page to find them. Videos taken out of a
  // root stay until they are pruned.
  const documentVideos = document.getElementsByTagName("video");
  const videos = new Set();
  let pruneAt = 64;
  // Custom elements not defined yet: their shadow root comes when the page
  // defines them, which nothing the extension can watch tells.
  const undefinedHosts = new Set();
  // Whether the page-world script tells of every shadow root the page
  // attaches: then what the page adds to the document needs no look, which on
  // a busy page is most of what it adds.
  let toldOfRoots = false;
  const documentObserver = new MutationObserver((records) => changed(records, !toldOfRoots));
  const rootObserver = new MutationObserver((records) => changed(records, true));
  // Attributes too, for those who need to know that the page changed.
  const observed = { childList: true, attributes: true, subtree: true };

  function track(root) {
    knownRoots.add(root);
    rootObserver.observe(root, observed);
    for (const listener of rootListeners) listener(root);
  }

  // Whether an element may carry a shadow root at all: asking the engine
  // for one costs far more than this.
  const mayHost = (name) => name.includes("-") || hostNames.has(name);

  function shadowRoot(element) {
    if (!mayHost(element.localName)) return null;
    const root = shadowRootOf(element);
    if (root && !knownRoots.has(root)) {
      track(root);
      scan(root);
    }
    return root;
  }

  function addVideo(video) {
    videos.add(video);
    if (videos.size <= pruneAt) return;
    for (const known of videos) if (!known.isConnected) videos.delete(known);
    pruneAt = Math.max(64, videos.size * 2);
  }

  // An element that came into the page: a video, or a host whose shadow
  // root may hold more (looked through again when the host comes back).
  function lookAt(element) {
    const name = element.localName;
    if (name === "video") return addVideo(element);
    if (!mayHost(name)) return;
    const custom = name.includes("-");
    const root = shadowRootOf(element);
    if (root) {
      if (!knownRoots.has(root)) track(root);
      scan(root);
    } else if (custom && !element.matches(":defined")) {
      undefinedHosts.add(element);
    }
  }

  // A node that came into the page, with what is inside it.
  function scan(node) {
    if (node.nodeType === Node.ELEMENT_NODE) lookAt(node);
    else if (node.nodeType !== Node.DOCUMENT_NODE && node.nodeType !== Node.DOCUMENT_FRAGMENT_NODE) return;
    if (node.firstElementChild) for (const element of node.querySelectorAll("*")) lookAt(element);
  }

  function changed(records, lookAtAdded) {
    if (lookAtAdded) for (const record of records) for (const node of record.addedNodes) scan(node);
    for (const listener of changeListeners) listener(records);
    for (const element of undefinedHosts) {
      if (element.isConnected && !element.matches(":defined")) continue;
      undefinedHosts.delete(element);
      if (element.isConnected) lookAt(element);
    }
  }

  // Follows the page from now on: what is in it already, then what comes.
  function start() {
    toldOfRoots = listenForShadowRoots(shadowRoot);
    documentObserver.observe(document, observed);
    scan(document);
  }

  // A node's shadow hosts, the outermost first, then the node.
  function hostsOf(node) {
    const chain = [node];
    for (let root = node.getRootNode(); root.host; root = root.host.getRootNode()) chain.unshift(root.host);
    return chain;
  }

  // Page order, a shadow root's content at its host.
  function inPageOrder(a, b) {
    const [x, y] = [hostsOf(a), hostsOf(b)];
    let i = 0;
    while (x[i] === y[i]) i++;
    return x[i].compareDocumentPosition(y[i]) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;
  }

  // The page's videos, in shadow roots too, in page order. Unless the
  // page-world script tells of it, a shadow root attached to an element
  // after it came into the page shows where the pointer finds it; so does
  // one the page makes without attachShadow (declared in its HTML, or a
  // clone). In a page where no video showed at all, the whole page is looked
  // through for one each time it is asked (a press of the shortcut, a turned
  // switch), which is seldom.
  function allVideos() {
    changed(documentObserver.takeRecords(), !toldOfRoots);
    changed(rootObserver.takeRecords(), true);
    const connected = () => [...new Set([...documentVideos, ...videos])].filter((video) => video.isConnected);
    let found = connected();
    if (!found.length) {
      scan(document);
      found = connected();
    }
    return found.sort(inPageOrder);
  }

  // Listens for events of these types on the document and, from now on, on
  // each shadow root found on any of the ways below: events that do not
  // cross a root's boundary can be heard only on the root.
  function listenEverywhere(types, listener, options) {
    const listen = (target) => {
      for (const type of types) target.addEventListener(type, listener, options);
    };
    listen(document);
    rootListeners.push(listen);
  }

  // Calls listener with each batch of mutation records of the document and
  // the shadow roots found, children and attributes, from now on.
  function onChange(listener) {
    changeListeners.push(listener);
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

  // The top-most video under a point, inside shadow roots too, or null.
  function videoAt(x, y) {
    return elementsFromPoint(x, y).find((element) => element instanceof HTMLVideoElement) ?? null;
  }

  // The top-most element under a point, looked for inside shadow roots;
  // one that is passed through counts as not there, which costs the page no
  // style change as turning off its pointer events would.
  function elementFromPoint(x, y, passedThrough = null) {
    const topmost = (root) =>
      passedThrough
        ? (root.elementsFromPoint(x, y).find((element) => element !== passedThrough) ?? null)
        : root.elementFromPoint(x, y);
    let element = topmost(document);
    for (let root; element && (root = shadowRoot(element)); ) {
      const inner = topmost(root);
      if (!inner || inner.getRootNode() !== root) break;
      element = inner;
    }
    return element;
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
    start,
    allVideos,
    listenEverywhere,
    onChange,
    elementFromPoint,
    videoAt,
    pictureInPictureElement,
    fullscreenElement,
    keyTarget,
    parentOf,
  };
})();
