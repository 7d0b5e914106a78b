#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster (see the data layer's
# notes). Placeholder until the cluster script lands: runs the command as is.
exec "$@"
