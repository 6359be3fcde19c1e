// Keeps the page for offline play: the shell from the first visit, each bundle of the content
// pack as the page fetches it (the page fetches them all in the background), anything else as
// it is asked for. A new build is a new cache; the old one goes when the new worker takes over.
"use strict";
const CACHE = "kinderwink-@VERSION@";
const SHELL = @SHELL@;
const PACK = @PACK@;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page asks for the rest of the pack once it is installed.
self.addEventListener("message", (event) => {
  if (event.data === "cache-pack") {
    event.waitUntil(caches.open(CACHE).then(async (cache) => {
      for (const url of PACK) if (!(await cache.match(url))) await cache.add(url).catch(() => {});
    }));
  }
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const url = new URL(request.url);
    // The address's options do not change the files.
    const key = url.pathname.endsWith("/") || url.pathname.endsWith("/index.html") ? "./" : request;
    const kept = await cache.match(key, { ignoreSearch: true });
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok) cache.put(key, response.clone());
    return response;
  })());
});
