// Page-test support: scripts of the page served in place of the host's, by the browser itself.
//
//   serveStandIns(page, standIns) -> Promise
//     standIns: [[PATTERN, BODY], ...] in order; PATTERN a glob ("*" any run of characters, "?"
//     one) over the whole address, BODY the script's text, or null for the host's own file. A
//     script whose address matches a pattern gets the first such pattern's BODY instead of the
//     host's file; every other request goes to the host untouched, from the browser's cache as
//     usual. The tab's hand-back (reused_pages.mjs) ends the stand-ins.
//
// Playwright's routes see every request of the page and turn its cache off, which cost about a
// processor-second for every page opened; the browser's own request interception, asked for the
// patterns alone, stops only the scripts replaced.

export async function serveStandIns(page, standIns) {
  const session = await page.context().newCDPSession(page);
  session.on('Fetch.requestPaused', ({ requestId, request }) => {
    const found = standIns.find(([pattern]) => globMatches(pattern, request.url));
    const answer = found && found[1] !== null
      ? session.send('Fetch.fulfillRequest', {
        requestId, responseCode: 200,
        responseHeaders: [{ name: 'Content-Type', value: 'text/javascript' }, { name: 'Cache-Control', value: 'no-store' }],
        body: Buffer.from(found[1]).toString('base64'),
      })
      : session.send('Fetch.continueRequest', { requestId });
    answer.catch(() => {});
  });
  // A script that an earlier page of the tab took from the host would come from the cache and
  // never reach the interception.
  await session.send('Network.clearBrowserCache');
  await session.send('Fetch.enable', {
    patterns: standIns.filter(([, body]) => body !== null)
      .map(([pattern]) => ({ urlPattern: pattern, requestStage: 'Request' })),
  });
}

function globMatches(pattern, text) {
  const source = pattern.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp(`^${source}$`).test(text);
}
