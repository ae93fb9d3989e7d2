# Shared by the tests of the scripts: a table's case judged by the exit
# status it gave and a text its output must hold. Counts failures in
# `failures`, which the test checks at its end.
failures=0

expect_case() { # name, exit status, the status wanted, text the output must hold, the output
    local name=$1 status=$2 expected=$3 message=$4 output=$5
    if [ "$status" -ne "$expected" ] || ! grep -qF -- "$message" <<<"$output"; then
        echo "FAIL: $name: exit $status (wanted $expected), output:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}
