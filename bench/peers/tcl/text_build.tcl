proc main {n} {
    set t ""
    set i 0
    while {$i < $n} {
        append t "ab"
        incr i
    }
    set b ""
    set k 0
    while {$k < 100} {
        append b "ab"
        incr k
    }
    set u ""
    set k 0
    while {$k < $n / 100} {
        append u $b
        incr k
    }
    puts -nonewline [format "<NUM>%g\r\n<NUM>%g\r\n" $i [string equal $t $u]]
}

fconfigure stdout -translation binary
main [lindex $argv 0]
