proc main {n} {
    set i 0
    set c 0
    set s 0.0
    while {$i < $n} {
        set x [expr {$i / 16.0}]
        set a [expr {sin($x)}]
        set b [expr {cos($x)}]
        set s [expr {$s + $a * $b}]
        if {$a > $b} { incr c }
        incr i
    }
    puts -nonewline [format "<NUM>%g\r\n<NUM>%g\r\n" $c $s]
}

fconfigure stdout -translation binary
main [lindex $argv 0]
