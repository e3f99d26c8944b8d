#!/bin/sh
# Runs a page-test file's command in a session of its own, as its browser already runs, and stops
# it when interrupted or stopped.
#
#   sh tests/e2e/own_session.sh COMMAND [ARGUMENTS...]
#
# Linux shares a processor between sessions before it shares it between the processes of one.
# Run in the session of whatever started the suite, a file's Node runner and test host had to
# share their part with every busy program started from the same terminal: on two cores kept busy
# so, a file took nearly three times as long as in a session of its own.
#
# A command started in the background of a script ignores interrupts, so both are passed on as a
# stop, to every process of the session.
setsid "$@" &
session=$!
trap 'kill -TERM -$session 2>/dev/null' INT TERM
# A trapped signal ends a wait early; the command's own status comes from the wait that returns
# once it has ended.
while :; do
    wait $session
    status=$?
    kill -0 $session 2>/dev/null || exit $status
done
