proc main {n} {
    set i 0
    set k 0
    set a 0
    set b 0
    set c 0
    set d 0
    set s 0
    while {1} {
        incr i
        if {$i > $n} break
        incr k
        if {$k > 6} { set k 0 }
        if {$k == 0} {
            incr a
            continue
        } elseif {$k == 1} {
            incr b 2
        } elseif {$k == 2} {
            incr c 3
            continue
        } elseif {$k < 5} {
            incr d
        } else {
            incr a 2
            incr b
        }
        incr s $k
    }
    foreach value [list $a $b $c $d $s] {
        puts -nonewline [format "<NUM>%g\r\n" $value]
    }
}

fconfigure stdout -translation binary
main [lindex $argv 0]
