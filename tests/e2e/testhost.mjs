// The test host and cy-mcp as the end-to-end tests start them.
//
// CY_MCP and ROVUDOVA_TESTHOST name the two programs (set by CTest).

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

export const cyMcp = process.env.CY_MCP;
const testHost = process.env.ROVUDOVA_TESTHOST;

// Starts the test host on a fresh vault seeded with `secrets`; resolves once it listens.
// `asked` collects the host's "asked: <caller>: <keys>" lines as they come.
export async function startHost(approve, secrets) {
    const folder = mkdtempSync(join(tmpdir(), 'mcp-e2e-'));
    const seed = join(folder, 'seed.json');
    writeFileSync(seed, JSON.stringify(secrets));
    const socket = join(folder, 'cy.sock');
    const host = spawn(testHost, ['--data-dir', join(folder, 'data'), '--socket', socket, '--approve', approve,
        '--seed', seed], { stdio: ['pipe', 'pipe', 'inherit'] });
    const ended = new Promise((resolve) => host.once('exit', resolve));
    const asked = [];
    await new Promise((resolve, reject) => {
        const lines = createInterface({ input: host.stdout });
        lines.on('line', (line) => {
            if (line === 'ready')
                resolve();
            else if (line.startsWith('asked: '))
                asked.push(line);
        });
        host.once('exit', (code) => reject(new Error(`the test host ended with ${code} before it was ready`)));
    });
    return {
        socket,
        asked,
        async stop() {
            host.stdin.end();
            await ended;
            rmSync(folder, { recursive: true, force: true });
        },
    };
}

// An MCP client of the official SDK, which starts cy-mcp over stdio.
export async function connect(socket) {
    const transport = new StdioClientTransport({
        command: cyMcp,
        args: [],
        env: { ...process.env, CY_SOCK: socket },
        stderr: 'inherit',
    });
    const client = new Client({ name: 'rovudova-e2e', version: '1.0.0' });
    await client.connect(transport);
    return client;
}

// Resolves once `condition` holds; rejects after `timeout` milliseconds.
export async function until(condition, timeout = 10000) {
    const start = Date.now();
    while (!condition()) {
        if (Date.now() - start > timeout)
            throw new Error('timed out waiting');
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
}
