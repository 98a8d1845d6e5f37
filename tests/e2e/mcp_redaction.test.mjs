// End to end: what real programs print a key as (curl -v, a Python error, json.dumps, an API
// that echoes its request, output cut at the helper's limit) comes back through cy-mcp with no
// form of any stored value in it, whether the key was asked for or not.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { connect, startHost } from './testhost.mjs';

const apiKey = 'sk-e2e-redact-0123456789abcdef';
const password = 'Mật/khẩu+"x\'y\\z wÿ~>';
// An extra field without a variable: never injected, but printed by `cat .env` all the same.
const fieldOnly = 'field-only-P@ss/word+1';
let signing = 'sgn-';
for (let i = 0; signing.length < 2000; ++i)
    signing += `${i.toString(16).padStart(4, '0')}.`;
signing = signing.slice(0, 2000);
const values = [apiKey, password, fieldOnly, signing];

// The forms a program may print a value in, written here without the application's code.
function formsOf(value) {
    const bytes = Buffer.from(value, 'utf8');
    const percent = (kept) => [...bytes].map((b) => (kept.test(String.fromCharCode(b))
        ? String.fromCharCode(b) : `%${b.toString(16).toUpperCase().padStart(2, '0')}`)).join('');
    const strict = percent(/[A-Za-z0-9\-._~]/);
    const json = JSON.stringify(value).slice(1, -1);
    const ascii = json.replace(/[\u007f-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
    const forms = [value, strict, strict.replace(/%20/g, '+'), strict.replace(/%[0-9A-F]{2}/g, (h) => h.toLowerCase()),
        encodeURIComponent(value), percent(/[A-Za-z0-9\-._~!$&'()*+,/:;=?@[\]]/), json, ascii,
        json.replace(/\//g, '\\/'), ascii.replace(/\//g, '\\/'), value.replace(/'/g, "'\\''"),
        bytes.toString('hex'), bytes.toString('hex').toUpperCase()];
    for (let alignment = 0; alignment < 3; ++alignment) {
        const padded = Buffer.concat([Buffer.alloc(alignment), bytes]);
        const first = Math.ceil((8 * alignment) / 6);
        const decided = Math.floor((8 * padded.length) / 6);
        for (const alphabet of ['base64', 'base64url'])
            forms.push(padded.toString(alphabet).slice(first, decided));
    }
    return forms.filter((form) => form.length >= 8);
}

function assertNoValue(text) {
    for (const value of values) {
        for (const form of formsOf(value))
            assert.ok(!text.includes(form), `${JSON.stringify(form)} in ${JSON.stringify(text.slice(0, 2000))}`);
    }
}

const secrets = [
    { name: 'OpenAI', envName: 'OPENAI_API_KEY', value: apiKey },
    {
        name: 'Postgres', envName: 'PGPASSWORD', value: password,
        fields: [{ label: 'Password', envName: '', value: fieldOnly, isSecret: true }],
    },
    { name: 'Signing', envName: 'SIGNING_KEY', value: signing },
];

// An API on this computer: /echo answers JSON with "\/" for every slash, holding the request
// line, the authorization and the body; /binary answers bytes with the long value repeated
// past what the http tool searches of a binary body; anything else is 404.
async function startServer() {
    const server = createServer((request, response) => {
        let body = '';
        request.on('data', (chunk) => { body += chunk; });
        request.on('end', () => {
            if (request.url.startsWith('/echo')) {
                response.writeHead(200, { 'Content-Type': 'application/json' });
                response.end(JSON.stringify({
                    line: `${request.method} ${request.url} HTTP/${request.httpVersion}`,
                    authorization: request.headers.authorization ?? '',
                    body,
                }).replace(/\//g, '\\/'));
            } else if (request.url === '/binary') {
                const parts = [Buffer.from([0xff])];
                for (let size = 1; size < 600000; size += signing.length + 1)
                    parts.push(Buffer.from(signing), Buffer.from([0xfe]));
                response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
                response.end(Buffer.concat(parts));
            } else {
                response.writeHead(request.url.startsWith('/missing') ? 404 : 200);
                response.end('ok\n');
            }
        });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return { port: server.address().port, close: () => new Promise((resolve) => server.close(resolve)) };
}

test('no form of a stored value comes back from run or http', async () => {
    // Where the commands run.
    const folder = mkdtempSync(join(tmpdir(), 'mcp-redaction-'));
    const api = await startServer();
    const host = await startHost('allow', secrets);
    const client = await connect(host.socket);
    const run = async (command, keys) => {
        const reply = await client.callTool({ name: 'run', arguments: { command, keys, cwd: folder } });
        const text = reply.content[0].text;
        assertNoValue(text);
        return text;
    };
    try {
        const curl = await run(`curl -sv -u "user:$OPENAI_API_KEY" http://127.0.0.1:${api.port}/a`
            + ` && curl -sv -u "user:$PGPASSWORD" http://127.0.0.1:${api.port}/b`, ['OPENAI_API_KEY', 'PGPASSWORD']);
        assert.match(curl, /^Exit code 0\n/);
        assert.ok(curl.includes('> Authorization: Basic dXNlcjp«OPENAI_API_KEY»'), curl);
        assert.ok(curl.includes('> Authorization: Basic dXNlcjp«PGPASSWORD»'), curl);

        // As requests words an HTTP error, with the values in the query of the address.
        const python = await run(`python3 -c '
import os, urllib.error, urllib.parse, urllib.request
url = "http://127.0.0.1:${api.port}/missing?" + urllib.parse.urlencode(
    {"key": os.environ["PGPASSWORD"], "token": os.environ["OPENAI_API_KEY"]})
try:
    urllib.request.urlopen(url)
except urllib.error.HTTPError as error:
    raise SystemExit(f"{error.code} Client Error: {error.reason} for url: {error.url}")
'`, ['PGPASSWORD', 'OPENAI_API_KEY']);
        assert.ok(python.endsWith(`404 Client Error: Not Found for url: http://127.0.0.1:${api.port}/missing`
            + '?key=«PGPASSWORD»&token=«OPENAI_API_KEY»\n'), python);

        const dumped = await run('python3 -c \'import json, os; print(json.dumps({"password": os.environ["PGPASSWORD"]}))\'',
            ['PGPASSWORD']);
        assert.equal(dumped, 'Exit code 0\n{"password": "«PGPASSWORD»"}\n');

        writeFileSync(join(folder, '.env'), `DB_PASSWORD=${fieldOnly}\nDB_URL=postgres://app:${encodeURIComponent(fieldOnly)}@db/app\n`);
        const env = await run('cat .env', ['OPENAI_API_KEY']);
        assert.equal(env, 'Exit code 0\nDB_PASSWORD=«PGPASSWORD»\nDB_URL=postgres://app:«PGPASSWORD»@db/app\n');

        // cy-mcp keeps 262,144 bytes: the cut falls inside the 132nd copy of the value.
        const cut = await run('for i in $(seq 200); do printf "%s\\n" "$SIGNING_KEY"; done', ['SIGNING_KEY']);
        assert.ok(!cut.includes(signing.slice(0, 4)), cut.slice(-200));
        assert.ok(cut.endsWith('«SIGNING_KEY»\n«SIGNING_KEY»\n…[truncated at 256 KB]'), cut.slice(-200));

        const echoed = await client.callTool({
            name: 'http',
            arguments: {
                url: `http://localhost:${api.port}/echo?k={{PGPASSWORD}}&t={{OPENAI_API_KEY}}`,
                method: 'POST',
                headers: { Authorization: 'Bearer {{OPENAI_API_KEY}}' },
                body: '{"password":"{{PGPASSWORD}}","other":"{{SIGNING_KEY}}"}',
            },
        });
        const echo = echoed.content[0].text;
        assertNoValue(echo);
        assert.ok(echo.endsWith('{"line":"POST \\/echo?k=«PGPASSWORD»&t=«OPENAI_API_KEY» HTTP\\/1.1",'
            + '"authorization":"Bearer «OPENAI_API_KEY»",'
            + '"body":"{\\"password\\":\\"«PGPASSWORD»\\",\\"other\\":\\"«SIGNING_KEY»\\"}"}'), echo);

        // The http tool searches a binary body a little past what it shows; the cut there falls
        // inside a copy of the value.
        const binary = await client.callTool({ name: 'http', arguments: { url: `http://localhost:${api.port}/binary` } });
        const shown = binary.content[0].text;
        assertNoValue(shown);
        assert.ok(shown.endsWith('\n…[truncated at 400 KB]'), shown.slice(-200));
        const bytes = Buffer.from(shown.split('\n')[4], 'base64');
        assert.ok(!bytes.includes(Buffer.from(signing.slice(0, 4))));
        assert.ok(bytes.includes(Buffer.from('«SIGNING_KEY»')));
    } finally {
        await client.close();
        await host.stop();
        await api.close();
        rmSync(folder, { recursive: true, force: true });
    }
});
