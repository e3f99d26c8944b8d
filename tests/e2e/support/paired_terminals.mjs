// Page-test support for a client terminal paired with a LAN server terminal, all on loopback.
//
//   startLanServer() -> Promise<{ server, url, pairingKey }>   a host whose LAN server runs
//   startClient(url, pairingKey) -> Promise<host>   a host paired, as a client, with the server
//                                                    at URL
//   startAnswerLosingProxy(target) -> Promise<proxy>   an HTTP proxy on loopback to the server at
//     TARGET. proxy.url is its address; proxy.loseNextAnswer(test) makes the next request that
//     TEST(method, path) accepts reach the server, lets the server answer it in full and then
//     closes the till's connection without that answer; proxy.cutOff(test) from now on closes
//     every request that TEST(method, path) accepts before it reaches the server, as a server
//     that is gone (null: none); proxy.close() -> Promise
//   startClientBehindProxy() -> Promise<{ server, url, pairingKey, proxy, client, stop() }>
//     a LAN server, an answer-losing proxy to it and a client paired with the server through the
//     proxy; stop() -> Promise ends all three

import http from 'node:http';

import { invoke, startHost } from './host.mjs';

export async function startLanServer() {
  const server = await startHost({ lanAddress: '127.0.0.1' });
  await invoke(server, 'server_start');
  const url = `http://127.0.0.1:${(await invoke(server, 'server_status')).port}`;
  return { server, url, pairingKey: await invoke(server, 'server_get_pairing_key') };
}

export async function startClient(url, pairingKey) {
  const client = await startHost();
  await invoke(client, 'connection_set_mode', { mode: 'client', serverUrl: url, pairingKey });
  return client;
}

export async function startAnswerLosingProxy(target) {
  const upstream = new URL(target);
  let losing = null;
  let cutting = null;
  const proxy = http.createServer((request, answer) => {
    if (cutting !== null && cutting(request.method, request.url)) {
      request.socket.destroy();
      return;
    }
    const lose = losing !== null && losing(request.method, request.url);
    if (lose) losing = null;
    const sent = http.request({
      host: upstream.hostname, port: upstream.port, method: request.method, path: request.url,
      headers: request.headers,
    }, (served) => {
      if (lose) {
        served.resume();
        served.on('end', () => request.socket.destroy());
        return;
      }
      answer.writeHead(served.statusCode, served.headers);
      served.pipe(answer);
    });
    sent.on('error', () => request.socket.destroy());
    request.pipe(sent);
  });
  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${proxy.address().port}`,
    loseNextAnswer(test) { losing = test; },
    cutOff(test) { cutting = test; },
    close() {
      proxy.closeAllConnections();
      return new Promise((resolve) => proxy.close(resolve));
    },
  };
}

export async function startClientBehindProxy() {
  const lan = await startLanServer();
  const proxy = await startAnswerLosingProxy(lan.url);
  const client = await startClient(proxy.url, lan.pairingKey);
  return {
    ...lan, proxy, client,
    async stop() {
      await client.stop();
      await proxy.close();
      await lan.server.stop();
    },
  };
}
