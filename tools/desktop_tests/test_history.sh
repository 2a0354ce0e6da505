# Sourced by the desktop session tests, Linux and Windows alike: the History
# folder they drop and what deleting its older versions must leave. Uses the
# caller's $work, $probe, $screen, $artifacts, `at` and `fail`, and
# $notice_title, the title of the confirmation in the window's language
# ("提示" when unset).

# $history: two groups of versions, plan and note.
make_test_history() {
  history=$work/Work/History
  mkdir -p "$history"
  truncate -s 600K "$history/plan.~(1).dat"
  truncate -s 2048K "$history/plan.~(12).dat"
  truncate -s 500K "$history/plan.~(3).dat"
  truncate -s 1000K "$history/note.~(5).dat"
}

# Once the lists hold the test History folder: clicks the delete button,
# answers the confirmation with Return, checks that exactly the delete list
# went, and closes the completion box. `on_no_confirmation` (optional) runs
# before the failure when no confirmation appears.
confirm_deletion() {
  local notice=${notice_title:-提示}
  xdotool mousemove $(at 341 499) click 1
  read -r confirm bx by bw bh < <("$probe" where "$notice" 20) ||
    { "${on_no_confirmation:-true}"; fail "no confirmation appeared"; }
  "$screen" grab "$artifacts/confirmation.png" "$bx" "$by" "$bw" "$bh" 2>/dev/null || true
  "$probe" focus "$notice"
  xdotool key Return
  read -r _ bx by bw bh < <("$probe" where "$notice" 20 "$confirm") || fail "no completion box appeared"
  "$screen" grab "$artifacts/done.png" "$bx" "$by" "$bw" "$bh" 2>/dev/null || true
  for gone in "plan.~(1).dat" "plan.~(3).dat"; do
    [ ! -e "$history/$gone" ] || fail "$gone was not deleted"
  done
  for kept in "plan.~(12).dat" "note.~(5).dat"; do
    [ -e "$history/$kept" ] || fail "$kept was deleted"
  done
  "$probe" focus "$notice"
  xdotool key Return
  "$probe" wait-gone "$notice" 20 || fail "the completion box stayed"
}
