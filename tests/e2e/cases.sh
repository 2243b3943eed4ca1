# The table tests' verdicts: each case compares what it got with what its row
# expects (Expect), and EndCases ends the test, failing where any case failed.
failures=0

# Expect DESCRIPTION EXPECTED GOT: one case's verdict; a failure is counted.
Expect()
{
    if [[ "$3" == "$2" ]]; then
        echo "ok: $1: '$3'"
    else
        echo "FAIL: $1: expected '$2', got '$3'" >&2
        failures=$((failures + 1))
    fi
}

EndCases()
{
    [[ $failures -eq 0 ]] || { echo "FAIL: $failures cases" >&2; exit 1; }
}
