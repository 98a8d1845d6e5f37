// The test host and cy-mcp as the end-to-end tests start them.
//
// CY_MCP, CY and ROVUDOVA_TESTHOST name the programs (set by CTest).

import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

export const cyMcp = process.env.CY_MCP;
const testHost = process.env.ROVUDOVA_TESTHOST;

export const cy = process.env.CY;

// Starts the test host on a fresh vault seeded with `secrets`; resolves once it listens.
// `asked` collects the host's "asked: <caller>: <keys>" lines as they come, `prompts` the
// approvals' questions (parsed "prompt: " lines) when `more` holds "--prompts". `settings`,
// when given, is written as the host's settings file first.
export async function startHost(approve, secrets, more = [], settings = null) {
    const folder = mkdtempSync(join(tmpdir(), 'mcp-e2e-'));
    if (settings) {
        mkdirSync(join(folder, 'data'));
        writeFileSync(join(folder, 'data', 'settings.json'), JSON.stringify(settings));
    }
    const seed = join(folder, 'seed.json');
    writeFileSync(seed, JSON.stringify(secrets));
    const socket = join(folder, 'cy.sock');
    const host = spawn(testHost, ['--data-dir', join(folder, 'data'), '--socket', socket, '--approve', approve,
        '--seed', seed, ...more], { stdio: ['pipe', 'pipe', 'inherit'] });
    const ended = new Promise((resolve) => host.once('exit', resolve));
    const asked = [];
    const prompts = [];
    await new Promise((resolve, reject) => {
        const lines = createInterface({ input: host.stdout });
        lines.on('line', (line) => {
            if (line === 'ready')
                resolve();
            else if (line.startsWith('asked: '))
                asked.push(line);
            else if (line.startsWith('prompt: '))
                prompts.push(JSON.parse(line.slice('prompt: '.length)));
        });
        host.once('exit', (code) => reject(new Error(`the test host ended with ${code} before it was ready`)));
    });
    return {
        socket,
        asked,
        prompts,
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

// Resolves once `condition` holds; rejects after `timeout` milliseconds with `what` it waited
// for and what `seen()` gives then.
export async function until(condition, { what, seen = () => '', timeout = 10000 }) {
    const start = Date.now();
    while (!condition()) {
        if (Date.now() - start > timeout)
            throw new Error(`waited ${timeout / 1000} s for ${what}; seen instead: ${seen()}`);
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
}
