// The background's own records (the changes waiting for the host, the
// settings the host last confirmed), kept in the extension's IndexedDB.
// storage.local would do as well, but every content script may write
// there, and a content script runs in a web page's process, which the page
// may have taken over; this database is the extension origin's alone.
"use strict";

var FloatmereRecords = (() => {
  let database = null;

  function open() {
    database ??= new Promise((resolve, reject) => {
      const request = indexedDB.open("floatmere", 1);
      request.onupgradeneeded = () => request.result.createObjectStore("records");
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    }).catch((error) => {
      // The next use tries again.
      database = null;
      throw error;
    });
    return database;
  }

  async function run(mode, work) {
    const db = await open();
    return new Promise((resolve, reject) => {
      const transaction = db.transaction("records", mode);
      const request = work(transaction.objectStore("records"));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = transaction.onabort = () => reject(transaction.error);
    });
  }

  return {
    get: (name) => run("readonly", (store) => store.get(name)),
    set: (name, value) => run("readwrite", (store) => store.put(value, name)),
    remove: (name) => run("readwrite", (store) => store.delete(name)),
  };
})();
