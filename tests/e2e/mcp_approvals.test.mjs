// What each approval tells the user it allows, through the real cy, cy-mcp and the MCP SDK: the
// command of an MCP run (its first 200 characters, the rest marked as cut) and its folder, the
// method and host of an http request, the command line of cy run, and that cy env prints the
// values. The test host prints each question it is asked ("--prompts").

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';

import { connect, cy, startHost, until } from './testhost.mjs';

const secrets = [{ name: 'OpenAI', envName: 'OPENAI_API_KEY', value: 'sk-approval-0123456789abcdef' }];
// Every request asks anew: no grant is remembered.
const settings = { values: { agentApprovalMinutes: { type: 'int', value: 0 } } };

function runCy(socket, args) {
    return new Promise((resolve) => {
        execFile(cy, args, { env: { ...process.env, CY_SOCK: socket } }, (error, stdout) => resolve(stdout));
    });
}

// The last question the host was asked, once the `count`-th has come.
async function prompt(host, count) {
    await until(() => host.prompts.length === count, {
        what: `question ${count}`,
        seen: () => `${host.prompts.length} questions: ${host.prompts.map((asked) => asked.reason).join(' | ')}`,
    });
    return host.prompts[count - 1];
}

test('each approval says what it allows', async () => {
    const host = await startHost('allow', secrets, ['--prompts'], settings);
    const server = createServer((request, response) => response.end('ok'));
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const client = await connect(host.socket);
    try {
        // MCP run: the command, cut after 200 characters, and the folder it runs in.
        const long = `echo ${'x'.repeat(300)}`;
        await client.callTool({ name: 'run', arguments: { command: long, keys: ['OPENAI_API_KEY'], cwd: tmpdir() } });
        let asked = await prompt(host, 1);
        assert.match(asked.reason, /^node\S* muốn dùng OPENAI_API_KEY qua MCP \(chạy lệnh\)$/);
        assert.deepEqual(asked.details, [
            { label: 'Lệnh', text: `${long.slice(0, 200)}…`, code: true,
                note: 'Lệnh dài, đã cắt bớt 105 ký tự ở đây; lệnh chạy là lệnh đầy đủ.' },
            { label: 'Thư mục', text: tmpdir(), code: true, note: '' },
        ]);
        // A short command is shown whole.
        await client.callTool({ name: 'run', arguments: { command: 'npm test', keys: ['OPENAI_API_KEY'], cwd: tmpdir() } });
        asked = await prompt(host, 2);
        assert.deepEqual(asked.details[0], { label: 'Lệnh', text: 'npm test', code: true, note: '' });

        // http: the method and the host.
        await client.callTool({
            name: 'http',
            arguments: { url: `http://localhost:${server.address().port}/v1/x`, method: 'post',
                headers: { Authorization: 'Bearer {{OPENAI_API_KEY}}' } },
        });
        asked = await prompt(host, 3);
        assert.match(asked.reason, /^node\S* muốn dùng OPENAI_API_KEY để gọi localhost$/);
        assert.deepEqual(asked.details, [{ label: 'Yêu cầu', text: 'POST localhost', code: true, note: '' }]);

        // cy run: the command line after "--", quoted as a shell would read it back.
        await runCy(host.socket, ['run', 'OPENAI_API_KEY', '--', 'sh', '-c', 'echo "$OPENAI_API_KEY" | wc -c']);
        asked = await prompt(host, 4);
        assert.match(asked.reason, /^node\S* muốn dùng OPENAI_API_KEY để chạy một lệnh qua cy run$/);
        assert.deepEqual(asked.details, [
            { label: 'Lệnh', text: "sh -c 'echo \"$OPENAI_API_KEY\" | wc -c'", code: true, note: '' },
        ]);

        // cy env: the values are printed.
        await runCy(host.socket, ['env', 'OPENAI_API_KEY']);
        asked = await prompt(host, 5);
        assert.match(asked.reason, /^node\S* muốn dùng OPENAI_API_KEY qua cy env$/);
        assert.deepEqual(asked.details, [{ label: '', code: false, note: '',
            text: 'Giá trị sẽ được in ra đầu ra chuẩn (stdout) của cy env: chương trình hay tệp nào nhận đầu ra đó sẽ thấy chúng.' }]);
    } finally {
        await client.close();
        await new Promise((resolve) => server.close(resolve));
        await host.stop();
    }
});
