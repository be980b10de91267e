; only comments

