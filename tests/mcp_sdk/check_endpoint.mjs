// Drives the agent server at the URL given with the reference MCP client over Streamable HTTP: the
// handshake, the tool list, one call of each tool, and an unknown tool. Exits non-zero at the first
// thing that is not as agents expect it.
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { McpError } from "@modelcontextprotocol/sdk/types.js";

const url = new URL(process.argv[2]);
const transport = new StreamableHTTPClientTransport(url);
const client = new Client({ name: "tovra-sdk-check", version: "1.0.0" });
await client.connect(transport);

assert.equal(client.getServerVersion().name, "tovra-tasks");
assert.equal(transport.protocolVersion, "2025-06-18");
assert.deepEqual(client.getServerCapabilities().tools, { listChanged: false });

const { tools } = await client.listTools();
assert.deepEqual(
  tools.map((t) => t.name),
  ["list_tasks", "list_backlog", "create_task", "schedule_task", "complete_task", "reopen_task", "unschedule_task",
   "delete_task"],
);

async function call(name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.notEqual(result.isError, true, `${name}: ${JSON.stringify(result.content)}`);
  return JSON.parse(result.content[0].text);
}

const created = (await call("create_task", { title: "From the SDK", estimated_duration_minutes: 45 })).task;
assert.equal(created.status, "backlog");
assert.deepEqual((await call("list_backlog", {})).tasks.map((t) => t.id), [created.id]);

const copy = (await call("schedule_task", { task_id: created.id, start: "2025-06-18T09:00:00" })).task;
assert.equal(copy.source_task_id, created.id);
assert.equal(copy.scheduled_end, "2025-06-18T09:45:00.000");
const day = await call("list_tasks", { date: "2025-06-18" });
assert.equal(day.date, "2025-06-18");
assert.deepEqual(day.tasks.map((t) => t.id), [copy.id]);

assert.equal((await call("complete_task", { task_id: copy.id })).task.status, "completed");
assert.equal((await call("reopen_task", { task_id: copy.id })).task.status, "scheduled");
assert.equal((await call("unschedule_task", { task_id: copy.id })).task.status, "backlog");
assert.deepEqual(await call("delete_task", { task_id: copy.id }), { deleted: true, task_id: copy.id });

await assert.rejects(client.callTool({ name: "no_such_tool", arguments: {} }), (error) => {
  assert.ok(error instanceof McpError, String(error));
  assert.equal(error.code, -32602);
  return true;
});

await client.close();
console.log("MCP SDK check passed");
