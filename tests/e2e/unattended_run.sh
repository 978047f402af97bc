#!/usr/bin/env bash
# The real program under Xvfb against the test server, with the unattended
# marker on a temporary drive: afterwards every local file is the catalog's
# content with the catalog's minute time, every flag is "N" and the marker
# is gone.
#   unattended_run.sh <program> <schema.sql>     (ZV_TEST_SERVER_CONFIG set)
set -euo pipefail
program=$1
schema=$2
conf=${ZV_TEST_SERVER_CONFIG:?run through scripts/test}

value() { sed -n "/^\[$1\]/,/^\[/s/^$2=//p" "$conf" | head -n 1; }
host=$(value catalog host); port=$(value catalog port)
sql() {
  mariadb --no-defaults --default-character-set=utf8mb4 -h "$host" -P "$port" \
    -u "$(value admin user)" -p"$(value admin password)" -N arquivos "$@"
}
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
pid=""
runner=""
cleanup() {
  # The program, then xvfb-run, which takes its X server down with it.
  [ -f "$work/program.pid" ] && kill "$(cat "$work/program.pid")" 2>/dev/null || true
  [ -n "$runner" ] && wait "$runner" 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The catalog: three entries never checked; a stale local copy of one.
sql -e "DROP TABLE IF EXISTS cad_arquivos"
sql <"$schema"
head -c 70000 /dev/urandom >"$work/velkor.dll"
cp /usr/bin/true "$work/velkor.exe"
printf 'ajuda\r\n' >"$work/ajuda.hlp"
day=10
for f in velkor.exe velkor.dll ajuda.hlp; do
  day=$((day + 1))
  echo "INSERT INTO cad_arquivos (nome, data, tamanho, arquivo) VALUES ('$f', '2022-12-$day 09:41:00', $(stat -c %s "$work/$f"), 0x$(od -An -v -tx1 "$work/$f" | tr -d ' \n'));"
done | sql
mkdir -p "$work/c/tarnvale/temp"
echo old >"$work/c/tarnvale/velkor.dll"
touch -d "2022-01-01 10:00" "$work/c/tarnvale/velkor.dll"
: >"$work/c/tarnvale/temp/Automatica.id"
(umask 077; { sed -n '/^\[catalog\]/,/^$/p' "$conf"; printf '[drives]\nc=%s/c\n' "$work"; } >"$work/zv.conf")

ZEREDAVARUDEZE_CONFIG=$work/zv.conf xvfb-run -a bash -c 'echo $$ >"$1/program.pid"; exec "$0"' "$program" "$work" \
  >"$work/program.log" 2>&1 &
runner=$!
for i in $(seq 1 100); do [ -s "$work/program.pid" ] && break; sleep 0.1; done
pid=$(cat "$work/program.pid")

done=0
for i in $(seq 1 300); do
  sleep 0.1
  if [ "$(sql -e "SELECT COUNT(*) FROM cad_arquivos WHERE selecao IS NULL OR selecao <> 'N'")" = 0 ]; then
    done=1
    break
  fi
done
[ "$done" = 1 ] || { cat "$work/program.log" >&2; fail "the flags never all became N"; }
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"

[ ! -e "$work/c/tarnvale/temp/Automatica.id" ] || fail "the marker is still there"
while read -r nome md5 minute; do
  local_file=$work/c/tarnvale/$nome
  [ -f "$local_file" ] || fail "$nome was not written"
  [ "$(md5sum <"$local_file" | cut -d' ' -f1)" = "$md5" ] || fail "$nome differs from its catalog content"
  [ "$(date -r "$local_file" '+%Y-%m-%d %H:%M:%S')" = "$minute:00" ] || fail "$nome does not carry the catalog time"
done < <(sql -e "SELECT nome, MD5(arquivo), DATE_FORMAT(data, '%Y-%m-%d %H:%i') FROM cad_arquivos")
echo "unattended run: every file written with its catalog time, every flag N, the marker gone"
