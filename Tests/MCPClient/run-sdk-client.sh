#!/usr/bin/env bash
# Runs sdk-client.mjs for ctest. Node and the SDK are installed by scripts/install-deps and
# scripts/install-node-modules (both run by `make test`); when node itself is missing the test reports itself
# skipped (exit 77) with the reason, and a missing SDK is a failure with the command that installs it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v node >/dev/null; then
  echo "SKIPPED: node is not installed here; scripts/install-deps installs Debian's nodejs and npm." >&2
  exit 77
fi
if [ ! -d "$here/node_modules/@modelcontextprotocol/sdk" ]; then
  echo "The MCP SDK is not installed: run scripts/install-node-modules (make test does)." >&2
  exit 1
fi
exec node "$here/sdk-client.mjs" "$@"
