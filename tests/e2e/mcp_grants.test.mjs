// Grants through the real cy-mcp and the official MCP SDK: an approval serves the one program
// that was approved, not every program of the same executable. The test host's "asked:" lines
// count the prompts.
//
// Run with the argument "client" and a socket path, this file is that other program: it makes
// one run through its own cy-mcp and prints the answer.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';

import { connect, startHost, until } from './testhost.mjs';

const granted = 'Exit code 0\nset\n';

async function runWithKey(socket) {
    const client = await connect(socket);
    try {
        const reply = await client.callTool({
            name: 'run',
            arguments: { command: 'test -n "$GRANT_KEY" && echo set', keys: ['GRANT_KEY'] },
        });
        return reply.content[0].text;
    } finally {
        await client.close();
    }
}

// Another process of this same executable (node), with its own cy-mcp.
function otherProgram(socket) {
    return new Promise((resolve, reject) => {
        execFile(process.execPath, [fileURLToPath(import.meta.url), 'client', socket], (error, stdout) => {
            if (error)
                reject(error);
            else
                resolve(stdout);
        });
    });
}

if (process.argv[2] === 'client') {
    process.stdout.write(await runWithKey(process.argv[3]));
} else {
    test('a grant serves the one program that was approved', async () => {
        const host = await startHost('allow', [{ name: 'Grant', envName: 'GRANT_KEY', value: 'grant-value-0123456789' }]);
        try {
            assert.equal(await runWithKey(host.socket), granted);
            await until(() => host.asked.length === 1, { what: 'the first approval', seen: () => JSON.stringify(host.asked) });
            assert.match(host.asked[0], /^asked: node[^:]*: GRANT_KEY$/);

            // A second program with the same executable is asked about, under the same name.
            assert.equal(await otherProgram(host.socket), granted);
            await until(() => host.asked.length === 2, { what: 'the second approval', seen: () => JSON.stringify(host.asked) });
            assert.equal(host.asked[1], host.asked[0]);

            // The first program's next request, in a session of its own, asks nothing.
            assert.equal(await runWithKey(host.socket), granted);
            // A third program asks: had the request above asked, its line would come first.
            assert.equal(await otherProgram(host.socket), granted);
            await until(() => host.asked.length >= 3, { what: 'a third approval', seen: () => JSON.stringify(host.asked) });
            await new Promise((resolve) => setTimeout(resolve, 200));
            assert.equal(host.asked.length, 3);
        } finally {
            await host.stop();
        }
    });
}
