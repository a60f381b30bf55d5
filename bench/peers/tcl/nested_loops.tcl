proc main {a b c} {
    set i 0
    set n 0
    set s 0
    while {$i < $a} {
        set j 0
        while {$j < $b} {
            set k 0
            while {$k < $c} {
                set s [expr {$s + $k - $j}]
                incr n
                incr k
            }
            incr j
        }
        incr i
    }
    puts -nonewline [format "<NUM>%g\r\n<NUM>%g\r\n" $n $s]
}

fconfigure stdout -translation binary
main {*}[lrange $argv 0 2]
