# The values are kept as doubles: Tcl divides integers by truncating, the
# engine never does.
proc main {n} {
    set i 0
    set j 0.0
    set s 0.0
    while {$i < $n} {
        incr i
        set j [expr {$j + 1}]
        if {$j > 15} { set j 0.0 }
        set a [expr {$j * 4 + 3}]
        set b [expr {$a * $a - $j * 8 + 1}]
        set c [expr {($a + $j) * ($a - $j) - $a * $a + $j * $j}]
        set d [expr {$b / 2 + $b / 4 + $b / 8 - $b * 7 / 8}]
        set e [expr {($a * 3 - $j * 2 + 5) * 2 - $a * 6 + $j * 4}]
        set f [expr {(($a + 1) * ($a + 2) - $a * $a - $a * 3) / 2}]
        set g [expr {($b - $a) * 2 + ($b + $a) * 3 - $b * 5 - $a}]
        set s [expr {$s + $c + $d + $e + $f + $g + $j}]
    }
    puts -nonewline [format "<NUM>%g\r\n<NUM>%g\r\n" $i $s]
}

fconfigure stdout -translation binary
main [lindex $argv 0]
