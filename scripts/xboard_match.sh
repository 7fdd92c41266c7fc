#!/usr/bin/env bash
# Plays a match between two xboard engines under the real xboard front end, headless (Xvfb,
# -noGUI match mode), saves the games as PGN and prints the score and every abnormal ending
# (illegal move, time forfeit, crash, disconnect, unfinished game). Installs xboard, Xvfb and
# the Debian engines it needs when they are missing.
#
#   scripts/xboard_match.sh [options] [ENGINE]
#
#   ENGINE            the first engine: a path or command (default build/release/garnock,
#                     brought up to date with the release configuration first)
#   --games N         number of games, colours alternating (default 2)
#   --tc TC           time control: MOVES/MINUTES (40/1: 40 moves in 1 minute), MINUTES+INC
#                     (1+1: 1 minute plus 1 s a move), or MINUTES (whole game); MINUTES may be
#                     written M:SS (default 40/1)
#   --opponent NAME   fairymax (default), phalanx, stockfish (Debian's, run through xboard's
#                     UCI adapter), or any xboard engine command
#   --engine CMD      the first engine, as ENGINE above
#   --out DIR         output directory (default build/match/<date>-<pid>); run several matches
#                     in parallel with separate directories
#   --openings FILE   start the games from the positions of FILE (one FEN a line, such as
#                     tests/data/match_openings.fen), each position twice with the colours
#                     reversed, the next position every two games
#   --first-opening N begin with the Nth position of FILE (default 1), so that matches run in
#                     parallel play different openings
#   --ponder          let both engines think on the opponent's time (off by default)
#   --uci             run the first engine in UCI mode, through xboard's UCI adapter (polyglot)
#   --opponent-uci    run the opponent in UCI mode the same way (GNU Chess: --opponent
#                     "gnuchess --uci" --opponent-uci, since its xboard mode cannot set up a
#                     position)
#   --engine-options LIST, --opponent-options LIST
#                     set engine options, "Name=value,Name=value" (xboard's -firstOptions and
#                     -secondOptions); through the UCI adapter set a check option as Name=1,
#                     since polyglot passes no value equal to its default in words, e.g.
#                     --opponent stockfish --opponent-options "UCI_LimitStrength=1,UCI_Elo=1700"
#   --opening-games PGN [--first-game N]
#                     start the games where the games of PGN end (tests/data/match_openings.pgn),
#                     each twice with the colours reversed, from the Nth game on (default 1)
#   --variant NAME    play a variant: fischerandom is Chess960, every game from another start
#                     position that xboard draws (UCI engines, through polyglot, are told
#                     UCI_Chess960); the summary counts each side's castles
#   --timeout SECONDS give up on xboard after this long (default from the time control)
#   --combine DIR...  play nothing: add up the scores of earlier matches (their summary.txt)
#
# Output: DIR/games.pgn, DIR/xboard.debug (all engine traffic), DIR/summary.txt. The summary
# gives the score, the Elo difference with its 95% error margin and the likelihood that the
# first engine is the stronger (LOS). The exit status is 0 when every game ended normally, 1
# when any ended abnormally, 2 on a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() { sed -n '2,47p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

# The Elo difference of a score of W wins, L losses and D draws, its 95% error margin from the
# spread of the game results, and the likelihood of superiority, as match runners print them.
rating_lines() {
  perl -e '
    use strict; use warnings;
    my ($w, $l, $d) = @ARGV;
    my $n = $w + $l + $d;
    exit 0 unless $n;
    my $elo = sub { my $p = shift; $p <= 0 ? "-inf" : $p >= 1 ? "+inf" : -400 * log(1 / $p - 1) / log(10) };
    my $p = ($w + $d / 2) / $n;
    my $var = ($w * (1 - $p) ** 2 + $l * $p ** 2 + $d * (0.5 - $p) ** 2) / $n;
    my $dev = 1.959964 * sqrt($var / $n);
    my ($lo, $mid, $hi) = map { $elo->($_) } $p - $dev, $p, $p + $dev;
    my $margin = ($lo =~ /inf/ || $hi =~ /inf/) ? "inf" : sprintf("%.1f", ($hi - $lo) / 2);
    my $diff = $mid =~ /inf/ ? $mid : sprintf("%+.1f", $mid);
    # The normal approximation of the chance that wins outnumber losses in the long run.
    my $erf = sub {
      my $x = shift; my $t = 1 / (1 + 0.3275911 * abs $x);
      my $y = 1 - $t * (0.254829592 + $t * (-0.284496736 + $t * (1.421413741
              + $t * (-1.453152027 + $t * 1.061405429)))) * exp(-$x * $x);
      $x < 0 ? -$y : $y };
    my $los = $w + $l ? 50 * (1 + $erf->(($w - $l) / sqrt(2 * ($w + $l)))) : 50;
    printf "Elo difference: %s +/- %s (95%%)\n", $diff, $margin;
    printf "Likelihood of superiority: %.1f%%\n", $los;
  ' "$@"
}

# --combine: the scores of several match directories, added up and rated together.
if [ "${1:-}" = --combine ]; then
  shift
  [ $# -gt 0 ] || { echo "xboard_match: --combine needs match directories" >&2; exit 2; }
  w=0 l=0 d=0 name=""
  for dir in "$@"; do
    line=$(grep -m1 '^Score of ' "$dir/summary.txt" 2>/dev/null) ||
      { echo "xboard_match: no score in $dir/summary.txt" >&2; exit 2; }
    [[ $line =~ ^Score\ of\ (.*):\ .*\(\+([0-9]+)\ -([0-9]+)\ =([0-9]+)\) ]] ||
      { echo "xboard_match: cannot read '$line'" >&2; exit 2; }
    name=${BASH_REMATCH[1]}
    w=$((w + BASH_REMATCH[2])) l=$((l + BASH_REMATCH[3])) d=$((d + BASH_REMATCH[4]))
  done
  n=$((w + l + d))
  echo "Combined $# matches: $n games"
  perl -e 'my ($name, $w, $l, $d) = @ARGV; my $n = $w + $l + $d;
    printf "Score of %s: %s/%d (+%d -%d =%d)%s\n", $name, $w + $d / 2, $n, $w, $l, $d,
      $n ? sprintf(", %.1f%%", 100 * ($w + $d / 2) / $n) : ""' "$name" "$w" "$l" "$d"
  rating_lines "$w" "$l" "$d"
  exit 0
fi

games=2
tc=40/1
opponent=fairymax
engine=""
out=""
ponder=false
timeout_s=""
uci=false
opponent_uci=false
openings=""
first_opening=1
engine_options=""
opponent_options=""
opening_games=""
first_game=1
variant=""
while [ $# -gt 0 ]; do
  case "$1" in
    --games) games=${2:?}; shift 2 ;;
    --tc) tc=${2:?}; shift 2 ;;
    --opponent) opponent=${2:?}; shift 2 ;;
    --engine) engine=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --ponder) ponder=true; shift ;;
    --uci) uci=true; shift ;;
    --opponent-uci) opponent_uci=true; shift ;;
    --openings) openings=${2:?}; shift 2 ;;
    --first-opening) first_opening=${2:?}; shift 2 ;;
    --engine-options) engine_options=${2:?}; shift 2 ;;
    --opponent-options) opponent_options=${2:?}; shift 2 ;;
    --opening-games) opening_games=${2:?}; shift 2 ;;
    --first-game) first_game=${2:?}; shift 2 ;;
    --timeout) timeout_s=${2:?}; shift 2 ;;
    --variant) variant=${2:?}; shift 2 ;;
    -h|--help) usage ;;
    -*) echo "xboard_match: unknown option $1" >&2; usage ;;
    *) engine=$1; shift ;;
  esac
done
[[ $games =~ ^[1-9][0-9]*$ ]] || { echo "xboard_match: --games needs a positive number" >&2; exit 2; }
[[ $first_opening =~ ^[1-9][0-9]*$ ]] || { echo "xboard_match: --first-opening needs a positive number" >&2; exit 2; }
if [ -n "$openings" ]; then
  [ -r "$openings" ] || { echo "xboard_match: cannot read the openings file '$openings'" >&2; exit 2; }
  opening_count=$(grep -c '[^[:space:]]' "$openings" || true)
  [ "$opening_count" -gt 0 ] || { echo "xboard_match: no position in '$openings'" >&2; exit 2; }
fi
[[ $first_game =~ ^[1-9][0-9]*$ ]] || { echo "xboard_match: --first-game needs a positive number" >&2; exit 2; }
[ -z "$openings" ] || [ -z "$opening_games" ] ||
  { echo "xboard_match: --openings and --opening-games exclude each other" >&2; exit 2; }
if [ -n "$opening_games" ]; then
  [ -r "$opening_games" ] || { echo "xboard_match: cannot read '$opening_games'" >&2; exit 2; }
  opening_games=$(readlink -f "$opening_games")
fi

# --- time control -------------------------------------------------------------------------------
minutes_re='([0-9]+(:[0-5][0-9])?|:[0-5][0-9])'
if [[ $tc =~ ^([0-9]+)/$minutes_re$ ]]; then
  mps=${BASH_REMATCH[1]} base=${BASH_REMATCH[2]} inc=0
elif [[ $tc =~ ^$minutes_re\+([0-9]+(\.[0-9]+)?)$ ]]; then
  mps=0 base=${BASH_REMATCH[1]} inc=${BASH_REMATCH[3]}
elif [[ $tc =~ ^$minutes_re$ ]]; then
  mps=0 base=$tc inc=0
else
  echo "xboard_match: cannot read the time control '$tc' (try 40/1, 1+1 or 5)" >&2
  exit 2
fi
# xboard reads a bare :SS as SS minutes.
[[ $base != :* ]] || base=0$base
tc_args=(-tc "$base" -inc "$inc")
[ "$mps" -eq 0 ] || tc_args=(-mps "$mps" -tc "$base")
mins=${base%%:*}
secs=0
[[ $base != *:* ]] || secs=$((10#${base#*:}))
base_s=$(( ${mins:-0} * 60 + secs ))
[ -n "$timeout_s" ] || timeout_s=$(( games * (8 * base_s + ${inc%%.*} * 400 + 120) ))

# --- what is needed --------------------------------------------------------------------------
. scripts/packages.sh
need=($(packages_of match))
! $uci && ! $opponent_uci || need+=(polyglot)
# The Debian engines named as players; stockfish speaks UCI only.
for e in "$opponent" "$engine"; do
  case "${e%% *}" in fairymax|phalanx|gnuchess) need+=("${e%% *}") ;; stockfish) need+=(stockfish polyglot) ;; esac
done
install_packages "${need[@]}"
export PATH=$PATH:/usr/games

if [ -z "$engine" ]; then
  # Built every time (incrementally), so that a match never plays a stale program.
  engine=$root/build/release/garnock
  bash scripts/setup.sh
  bash scripts/release_build.sh garnock >/dev/null
fi

# The command xboard runs and the name the PGN carries for each side. phalanx runs without its
# learning file, so that parallel matches do not share state.
# fairymax 5.0b crashes now and then when its addresses are randomised, so it runs without.
engine_command() {
  case "$1" in
    fairymax) if setarch -R true 2>/dev/null; then echo "setarch -R fairymax"; else echo fairymax; fi ;;
    phalanx) echo "phalanx -l-" ;;
    stockfish) echo stockfish ;;
    */*) [ -x "$1" ] && readlink -f "$1" || echo "$1" ;;
    *) echo "$1" ;;
  esac
}
# By the program's own name: in a clone named garnock every path holds that word.
engine_label() {
  local program
  program=$(basename "${1%% *}")
  case "$program" in
    fairymax) echo Fairy-Max ;;
    phalanx) echo Phalanx ;;
    gnuchess) echo "GNU Chess" ;;
    stockfish) echo Stockfish ;;
    *garnock*) echo Garnock ;;
    *) echo "$program" ;;
  esac
}
first_cmd=$(engine_command "$engine")
second_cmd=$(engine_command "$opponent")
first_name=$(engine_label "$engine")
second_name=$(engine_label "$opponent")
# Two builds of one engine go by their file names, or else by their places in the match.
if [ "$first_name" = "$second_name" ]; then
  first_base=$(basename "${first_cmd%% *}") second_base=$(basename "${second_cmd%% *}")
  if [ "$first_base" != "$second_base" ]; then
    first_name=$first_base second_name=$second_base
  else
    first_name="$first_name 1" second_name="$second_name 2"
  fi
fi
# In UCI mode xboard puts its adapter (polyglot) between itself and the engine.
first_uci=()
if $uci; then
  first_uci=(-fUCI)
  first_name="$first_name UCI"
fi
second_uci=()
if $opponent_uci; then
  second_uci=(-sUCI)
  second_name="$second_name UCI"
fi
[ "$opponent" != stockfish ] || second_uci=(-sUCI)
# Engine options and the openings, each only when asked for.
extra=()
[ -z "$engine_options" ] || extra+=(-firstOptions "$engine_options")
[ -z "$opponent_options" ] || extra+=(-secondOptions "$opponent_options")
first_prog=${first_cmd%% *}
if [[ $first_prog == */* ]] && [ ! -x "$first_prog" ]; then
  echo "xboard_match: $first_prog is not an executable program" >&2
  exit 2
fi

[ -n "$out" ] || out=build/match/$(date +%Y%m%d-%H%M%S)-$$
mkdir -p "$out/first" "$out/second" "$out/home"
out=$(readlink -f "$out")
pgn=$out/games.pgn
debug=$out/xboard.debug
rm -f "$pgn" "$debug"
# The positions from the chosen one on, then the ones before it: xboard steps through the file
# from its start, each position for two games, and rewinds at its end.
opening_args=()
if [ -n "$openings" ]; then
  grep '[^[:space:]]' "$openings" | awk -v n="$opening_count" -v k="$first_opening" \
    '{ line[NR] = $0 } END { for (i = 0; i < n; i++) print line[(k - 1 + i) % n + 1] }' >"$out/openings.fen"
  opening_args=(-lpf "$out/openings.fen" -lpi -2 -rewindIndex "$opening_count")
fi
if [ -n "$opening_games" ]; then
  # From the Nth game on, and round to the first: xboard starts its game index at 1.
  FIRST=$first_game perl -0777 -ne 'my @g = grep { /\S/ } split /(?=^\[Event )/m; @g or exit 1;
    my $n = ($ENV{FIRST} - 1) % @g; print @g[$n .. $#g], @g[0 .. $n - 1]' "$opening_games" >"$out/openings.pgn" ||
    { echo "xboard_match: cannot read the games of '$opening_games'" >&2; exit 2; }
  extra+=(-lgf "$out/openings.pgn" -lgi -2)
fi
[ -z "$variant" ] || extra+=(-variant "$variant")

echo "xboard_match: $first_name ($first_cmd) vs $second_name ($second_cmd), $games games at $tc${openings:+, openings from $openings (position $first_opening on)}; output in $out"
start=$(date +%s)
set +e
# A fresh HOME keeps personal xboard settings out and lets matches run side by side.
HOME=$out/home timeout "$timeout_s" xvfb-run -a -s "-screen 0 800x600x24" \
  xboard -noGUI -mg "$games" "${tc_args[@]}" \
    -fcp "$first_cmd" -fd "$out/first" -fn "$first_name" ${first_uci[@]+"${first_uci[@]}"} \
    -scp "$second_cmd" -sd "$out/second" -sn "$second_name" ${second_uci[@]+"${second_uci[@]}"} \
    ${opening_args[@]+"${opening_args[@]}"} \
    ${extra[@]+"${extra[@]}"} \
    -sgf "$pgn" -debug -nameOfDebugFile "$debug" -engineDebugOutput 1 \
    -autoCallFlag true -testLegality true -testClaims true -ponderNextMove "$ponder" \
    -saveSettingsOnExit false -popupExitMessage false -pgnExtendedInfo true -soundProgram "" \
    >"$out/xboard.out" 2>&1
status=$?
set -e
elapsed=$(( $(date +%s) - start ))
[ $status -ne 124 ] || echo "xboard_match: xboard did not finish within ${timeout_s}s" >>"$out/xboard.out"

# --- the games ----------------------------------------------------------------------------------
# xboard saves no game in which no move was made (a first-move forfeit, a flag that falls before
# the first move), so the endings are read from its debug log, where every game ends with a
# GameEnds entry; the PGN file keeps the moves of the others.
touch "$pgn" "$debug"
RATING_LINES="$(declare -f rating_lines); rating_lines \"\$@\"" \
LOADED=$([ -n "$opening_games" ] && echo 1 || echo "") VARIANT="$variant" \
FIRST="$first_name" SECOND="$second_name" GAMES="$games" XBOARD_STATUS=$status perl -e '
  use strict; use warnings;
  my ($pgn_file, $debug_file, $xout_file) = @ARGV;
  my %name = (first => $ENV{FIRST}, second => $ENV{SECOND});
  local $/;
  my $read = sub { open(my $fh, "<", $_[0]) or return ""; my $t = <$fh>; close $fh; $t // "" };
  my @abnormal;

  # Endings that point at a fault of an engine or of the set-up rather than at the game itself.
  my $bad = qr/illegal|invalid|forfeit|flag|time|exited|crash|disconnect|terminated|killed|abort|error|false|unexpected|protocol/i;
  # What kind of fault an ending reason shows. xboard notices a dead engine only when it writes
  # to it, so one that hangs, dies or loses its connection while on move ends on time.
  sub kind {
    local $_ = shift;
    return "illegal move" if /illegal|invalid/i;
    return "time forfeit, hang or crash on move" if /on time|flag|time forfeit/i;
    return "false claim" if /false|claim/i;
    return "crash or disconnect" if /exit|crash|disconnect|terminat|killed|error (?:reading|writing)/i;
    return "abnormal";
  }
  my $move = qr/(?:usermove\s+)?(?:[a-h][1-8][a-h][1-8][qrbnk]?|[NBRQK]?[a-h]?[1-8]?x?[a-h][1-8]|O-O)/;
  my $dying = qr/Assertion|Caught exception|Segmentation|Aborted|core dumped|Killed|terminate called|Floating point/;
  my (@endings, %seen, %notes);
  my $in_game = 0;
  for (split /\n/, $read->($debug_file)) {
    if (/^\d+ >(?:first|second)\s*: new$/) {
      $in_game = 1;
    } elsif (/^GameEnds\((\d+), (.*), \d+\)$/ && $2 ne "(null)"
             && !($ENV{LOADED} && $1 == 29 && $2 eq "")) {
      # (A game loaded as the opening ends as unfinished, with no reason, before play goes on.)
      push @endings, [$1, $2] if $in_game;
      $in_game = 0;
    } elsif (/^\d+ <(first|second)\s*: (.*)$/) {
      my ($who, $msg) = ($name{$1}, $2);
      if ($msg =~ /^Illegal move\b[^:]*:\s*(.*)$/i && $1 =~ /^$move\b/) {
        push @abnormal, "$who rejected a move: $msg" unless $seen{"$who $msg"}++;
      } elsif ($msg =~ $dying) {
        push @abnormal, "$who: $msg" unless $seen{"$who $msg"}++;
      } elsif ($msg =~ /^(Illegal move|Error)\b/i) {
        $notes{"$who: $msg"}++;
      }
    }
  }

  # GameEnds codes: 26 White wins, 27 Black wins, 28 drawn. The first engine is White in odd games.
  my ($w, $l, $d) = (0, 0, 0);
  my $n = 0;
  for my $e (@endings) {
    my ($code, $why) = @$e;
    $n++;
    my $white = $n % 2 == 1;
    my $res = $code == 26 ? "1-0" : $code == 27 ? "0-1" : $code == 28 ? "1/2-1/2" : "*";
    my $line = sprintf "game %d: %s (%s) vs %s: %s {%s}", $n, $name{first},
                       $white ? "White" : "Black", $name{second}, $res, $why;
    print "  $line\n";
    # When the time-out below ends xboard, the engines die with it, and xboard may report
    # the write to a dead engine before its own end: the game it cut off is unfinished.
    my $cut_off = $ENV{XBOARD_STATUS} == 124 && $n == @endings
                  && $why =~ /xboard exit|error (?:reading|writing)|exit|terminat|killed/i;
    if ($res eq "*" || $cut_off) { push @abnormal, "$line: unfinished (hang or time-out)"; next }
    if ($res eq "1/2-1/2") { $d++ } elsif (($res eq "1-0") == $white) { $w++ } else { $l++ }
    # A game that ends by a fault is lost by the side at fault.
    my $loser = $res eq "1/2-1/2" ? ""
              : ($res eq "1-0") == $white ? " by $name{second}" : " by $name{first}";
    push @abnormal, "$line: " . kind($why) . $loser if $why =~ $bad;
  }
  my $played = $w + $l + $d;
  printf "Score of %s: %s/%d (+%d -%d =%d)%s\n", $name{first}, $w + $d / 2, $played, $w, $l, $d,
    $played ? sprintf(", %.1f%%", 100 * ($w + $d / 2) / $played) : "";
  print `bash -c "\$RATING_LINES" rating $w $l $d`;
  my $saved = () = $read->($pgn_file) =~ /^\[Event /mg;
  print "Games saved in the PGN file: $saved (games without a move are not saved)\n";
  # The castles of each side, by the moves of the saved games: the first word after a move
  # number is the move of White, the next the move of Black.
  if ($ENV{VARIANT}) {
    my %castles = ($name{first} => 0, $name{second} => 0);
    for my $game (grep { /\S/ } split /(?=^\[Event )/m, $read->($pgn_file)) {
      my ($white) = $game =~ /^\[White "([^"]*)"\]/m;
      my ($black) = $game =~ /^\[Black "([^"]*)"\]/m;
      (my $moves = $game) =~ s/^\[.*\]\s*$//mg;
      $moves =~ s/\{[^}]*\}//g;
      my $side = 0;
      for my $word (split /\s+/, $moves) {
        if ($word =~ /^\d+\.$/) { $side = 0; next }
        if ($word =~ /^\d+\.\.\.$/) { $side = 1; next }
        next unless $word =~ /^(?:[NBRQK]|[a-h]|O-O)/;
        $castles{$side ? $black : $white}++ if $word =~ /^O-O/;
        $side = 1 - $side;
      }
    }
    printf "Castles (%s): %s\n", $ENV{VARIANT}, join(", ", map { "$_ $castles{$_}" } sort keys %castles);
  }

  push @abnormal, sprintf("only %d of %d games were finished", $n, $ENV{GAMES}) if $n < $ENV{GAMES};
  push @abnormal, "xboard exit status $ENV{XBOARD_STATUS}" if $ENV{XBOARD_STATUS} != 0;
  my $xout = $read->($xout_file);
  push @abnormal, "xboard: $_" for grep { /error|fatal|cannot|can.t|did not finish/i && !/ALSA|aplay/ } split /\n/, $xout;
  if ($xout =~ /final score (\d+)-(\d+)-(\d+)/ && "$1-$2-$3" ne "$w-$l-$d") {
    push @abnormal, "xboard counts the score as +$1 -$2 =$3";
  }

  if (%notes) {
    print "Engine complaints (not counted as faults):\n";
    printf "  %s (%d times)\n", $_, $notes{$_} for sort keys %notes;
  }
  if (@abnormal) { print "Abnormal endings:\n"; print "  $_\n" for @abnormal; exit 1 }
  print "Abnormal endings: none\n";
  exit 0;
' "$pgn" "$debug" "$out/xboard.out" | tee "$out/summary.txt"
result=${PIPESTATUS[0]}
echo "xboard_match: ${elapsed}s; games in $pgn, engine traffic in $debug" | tee -a "$out/summary.txt"
exit "$result"
