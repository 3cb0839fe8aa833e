#!/usr/bin/perl
# Reads what a monitoring plugin wrote (a file, or standard input) and the
# exit status it ended with, and checks it as Nagios and Icinga read it,
# the performance data through Monitoring::Plugin (Debian's
# libmonitoring-plugin-perl):
#   - one line, "SERVICE STATE - text" with " | figures" after it or not;
#   - STATE is the one the exit status names (0 OK ... 3 UNKNOWN);
#   - every blank-separated figure is one the library parses, its value,
#     minimum and maximum plain decimal numbers (no exponent) and its unit
#     one of the guidelines' (none, s, ms, us, %, B, KB, MB, TB, c);
#   - no figure's thresholds, as the library reads them, call for a graver
#     state than the one given.
# Then prints each figure as "label value unit warn crit min max state"
# ("-" for a field not given; state as the library finds it from the
# thresholds), one a line, for the caller to compare.
# Exit status 0 when all holds, 1 otherwise (the reason on stderr), 77
# when the library is not installed (the test is then skipped).
use strict;
use warnings;

BEGIN {
  if (!eval { require Monitoring::Plugin::Performance; 1 }) {
    print STDERR "Monitoring::Plugin is not installed (libmonitoring-plugin-perl)\n";
    exit 77;
  }
}

die "usage: $0 EXIT_STATUS [FILE]\n" unless @ARGV >= 1;
my $status = shift @ARGV;
local $/;
my $output = <>;
my @states = qw(OK WARNING CRITICAL UNKNOWN);

sub fail { print STDERR "@_\n"; exit 1; }

fail("exit status $status is no plugin state") unless $status =~ /^[0-3]$/;
fail("not one line ending in a line feed: [$output]") unless $output =~ /\A[^\n]*\n\z/;
$output =~ s/\n\z//;
my ($service, $state, $text, $perf) = $output =~ /\A(\S+) (OK|WARNING|CRITICAL|UNKNOWN) - ([^|]*?)(?: \| (.*))?\z/
  or fail("not a status line: [$output]");
fail("state $state, exit status $status") unless $state eq $states[$status];
exit 0 unless defined $perf;

my @tokens = split / /, $perf;
my @figures = Monitoring::Plugin::Performance->parse_perfstring($perf);
fail("the library parsed " . scalar(@figures) . " of " . scalar(@tokens) . " figures: [$perf]")
  unless @figures == @tokens;
my $number = qr/-?[0-9]+(?:\.[0-9]+)?/;
for my $i (0 .. $#tokens) {
  my $token = $tokens[$i];
  $token =~ /\A'?[^'=]+'?=($number)(s|ms|us|%|B|KB|MB|TB|c)?;?[^;]*;?[^;]*;?($number)?;?($number)?\z/
    or fail("figure not in the guidelines' form: [$token]");
  my $p = $figures[$i];
  my $t = $p->threshold;
  my $found = $t->get_status($p->value);
  fail("figure $token calls for $states[$found], the line says $state")
    if $status < 3 && $found > $status;
  print join(' ', $p->label, $p->value, $p->uom eq '' ? '-' : $p->uom,
             $t->warning->is_set ? $t->warning : '-', $t->critical->is_set ? $t->critical : '-',
             $p->min // '-', $p->max // '-', $states[$found]), "\n";
}
