// End to end with a real MCP client nobody here wrote: the official MCP TypeScript SDK starts
// the real cy-mcp over stdio, and cy-mcp connects to the test host's agent socket.
//
// CY_MCP and ROVUDOVA_TESTHOST name the two programs (set by CTest).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';

import { connect, startHost as startSeededHost } from './testhost.mjs';

const openAIKey = 'sk-e2e-0123456789abcdefXYZ';
const awsKeyID = 'AKIAE2ETEST00000001';
const awsSecret = 'e2eSecret/Value+With=Marks';

const seed = [
    { name: 'OpenAI', envName: 'OPENAI_API_KEY', value: openAIKey },
    {
        name: 'AWS', envName: 'AWS_ACCESS_KEY_ID', value: awsKeyID,
        fields: [{ label: 'Secret', envName: 'AWS_SECRET_ACCESS_KEY', value: awsSecret, isSecret: true }],
    },
];

// The test host on a fresh vault with the two keys; resolves once it listens.
const startHost = (approve) => startSeededHost(approve, seed);

test('lists the tools and runs a command whose output comes back redacted', async () => {
    const host = await startHost('allow');
    try {
        const client = await connect(host.socket);
        assert.equal(client.getServerVersion().name, 'rovudova');
        assert.match(client.getInstructions(), /redacted as «KEY_NAME»/);

        const { tools } = await client.listTools();
        assert.deepEqual(tools.map((tool) => tool.name), ['list_keys', 'run', 'http', 'save_key']);
        assert.deepEqual(tools[1].inputSchema.required, ['command', 'keys']);

        const printed = await client.callTool({
            name: 'run',
            arguments: {
                command: 'printf "%s\\n%s\\n" "$OPENAI_API_KEY" "$(printf %s "$OPENAI_API_KEY" | base64)"',
                keys: ['OPENAI_API_KEY'],
            },
        });
        assert.equal(printed.isError, false);
        assert.deepEqual(printed.content, [{ type: 'text', text: 'Exit code 0\n«OPENAI_API_KEY»\n«OPENAI_API_KEY»\n' }]);

        // A key with an extra field brings both variables; a key that was not asked for is
        // redacted all the same.
        const both = await client.callTool({
            name: 'run',
            arguments: {
                command: `echo "$AWS_ACCESS_KEY_ID $AWS_SECRET_ACCESS_KEY \${OPENAI_API_KEY:-unset} ${openAIKey}"; exit 3`,
                keys: ['aws_access_key_id'],
            },
        });
        assert.equal(both.isError, true);
        assert.equal(both.content[0].text,
            'Exit code 3\n«AWS_ACCESS_KEY_ID» «AWS_SECRET_ACCESS_KEY» unset «OPENAI_API_KEY»\n');

        const missing = await client.callTool({ name: 'run', arguments: { command: 'true', keys: ['NOPE'] } });
        assert.equal(missing.isError, true);
        assert.equal(missing.content[0].text, 'No key named NOPE in Rovudova. Ask the user to add it (env name NOPE).');
        await client.close();
    } finally {
        await host.stop();
    }
});

test('a refused approval runs nothing', async () => {
    const host = await startHost('deny');
    try {
        const client = await connect(host.socket);
        const refused = await client.callTool({
            name: 'run',
            arguments: { command: 'echo "$OPENAI_API_KEY"', keys: ['OPENAI_API_KEY', 'OPENAI_API_KEY'] },
        });
        assert.equal(refused.isError, true);
        assert.deepEqual(refused.content,
            [{ type: 'text', text: 'The user declined to provide OPENAI_API_KEY, OPENAI_API_KEY.' }]);
        await client.close();
    } finally {
        await host.stop();
    }
});

// An API on this computer that echoes what it was sent.
async function startEchoServer() {
    const requests = [];
    const server = createServer((request, response) => {
        let body = '';
        request.on('data', (chunk) => { body += chunk; });
        request.on('end', () => {
            requests.push({ method: request.method, url: request.url, headers: request.headers, body });
            response.writeHead(request.url === '/missing' ? 404 : 200, { 'Content-Type': 'application/json' });
            response.end(JSON.stringify({ authorization: request.headers.authorization, body }));
        });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return {
        requests,
        url: (path) => `http://localhost:${server.address().port}${path}`,
        close: () => new Promise((resolve) => server.close(resolve)),
    };
}

test('lists keys, calls an API with a key filled in, and offers a found key', async () => {
    const host = await startHost('allow');
    const api = await startEchoServer();
    try {
        const client = await connect(host.socket);

        const listed = await client.callTool({ name: 'list_keys', arguments: {} });
        assert.equal(listed.isError, false);
        assert.equal(listed.content[0].text, 'Keys available (use the env name; values are never returned):\n'
            + '- AWS_ACCESS_KEY_ID — AWS · other · also exports: AWS_SECRET_ACCESS_KEY\n'
            + '- OPENAI_API_KEY — OpenAI · other');

        const called = await client.callTool({
            name: 'http',
            arguments: {
                url: api.url('/v1/chat'),
                method: 'POST',
                headers: { Authorization: 'Bearer {{OPENAI_API_KEY}}', 'Content-Type': 'application/json' },
                body: '{"id":"{{ AWS_ACCESS_KEY_ID }}"}',
            },
        });
        assert.equal(called.isError, false);
        assert.equal(api.requests.length, 1);
        assert.equal(api.requests[0].headers.authorization, `Bearer ${openAIKey}`);
        assert.equal(api.requests[0].body, `{"id":"${awsKeyID}"}`);
        const text = called.content[0].text;
        // Node sends the body in chunks, without a length.
        assert.match(text, /^HTTP 200\ncontent-type: application\/json\n\n/);
        assert.ok(text.endsWith('{"authorization":"Bearer «OPENAI_API_KEY»","body":"{\\"id\\":\\"«AWS_ACCESS_KEY_ID»\\"}"}'),
            text);

        const notFound = await client.callTool({ name: 'http', arguments: { url: api.url('/missing') } });
        assert.equal(notFound.isError, true);
        assert.match(notFound.content[0].text, /^HTTP 404\n/);

        const elsewhere = await client.callTool({
            name: 'http', arguments: { url: 'http://example.com/?k={{OPENAI_API_KEY}}' },
        });
        assert.equal(elsewhere.isError, true);
        assert.equal(elsewhere.content[0].text, 'Chỉ gửi key qua HTTPS (hoặc http://localhost)');
        assert.equal(api.requests.length, 2);

        const offered = await client.callTool({
            name: 'save_key',
            arguments: { name: 'stripe key', value: 'sk_live_e2eOffered0123456789abcd', note: 'found in .env' },
        });
        assert.equal(offered.isError, false);
        assert.equal(offered.content[0].text,
            'Offered STRIPE_KEY to the user; it is stored only after they confirm in Rovudova.');
        const stored = await client.callTool({ name: 'save_key', arguments: { name: 'again', value: openAIKey } });
        assert.equal(stored.content[0].text,
            'Offered AGAIN to the user; it is stored only after they confirm in Rovudova.');
        await client.close();
    } finally {
        await api.close();
        await host.stop();
    }
});
