# The option helpers of the scripts that read their options by hand; sourced after the script
# has changed to the repository's top folder ($0 still names the script).

# Prints the script's help: its header comment after the first line.
usage() { awk 'NR > 1 && !/^#/ { exit } NR > 1' "$0" | sed 's/^# \{0,1\}//'; }
# Reports a usage error under the script's name and exits with status 2.
fail() { echo "$(basename "$0"): $*" >&2; exit 2; }
# A whole number at least $2, or a usage error for option $1.
number() { [[ $3 =~ ^[0-9]+$ ]] && (($3 >= $2)) || fail "$1 wants a whole number from $2, not '$3'"; }
# Seconds with up to three decimals, or a usage error for option $1.
seconds() { [[ $2 =~ ^[0-9]+(\.[0-9]{1,3})?$ ]] || fail "$1 wants seconds such as 1 or 0.5, not '$2'"; }
